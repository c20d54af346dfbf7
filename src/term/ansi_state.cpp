// The ANSI emulator's record and the resets of the command keys.
#include "term/ansi_state.h"

#include "screen/cells.h"
#include "screen/screen.h"
#include "term/ansi.h"
#include "term/terminal.h"

AnsiState ansi_state;

void ansi_reset_scroll_region() {
  ScreenState& s = screen_state;
  s.scroll_top = s.window_top;
  s.bottom_row = static_cast<uint8_t>(terminal_last_row());
}

namespace {
void reset_parser() {
  // Stale sequence bytes and parameters can stay: the next control sequence starts its parameters
  // afresh.
  ansi_state.parser_state = 0;
  ansi_state.designation_pending = 0;
  ansi_state.graphics_set = 0;
  ansi_state.origin_mode = 0;
  insert_mode = 0;
  // Drops any SUB and bytes the SAUCE filter still holds, without showing them.
  ansi_end_of_file_reset();
  ansi_reset_scroll_region();
}
}  // namespace

void ansi_reset_on_select() {
  reset_parser();
  ansi_state.application_cursor_keys = 0;
  set_cursor_visible(true);
}

// Unlike ansi_reset_on_select, this keeps application_cursor_keys as it was and sets wrap_mode.
void ansi_reset_on_clear() {
  reset_parser();
  screen_state.wrap_mode = 1;
  set_cursor_visible(true);
}
