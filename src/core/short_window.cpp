#include "core/short_window.h"

#include "base/session.h"
#include "core/status_line.h"
#include "pc/host_window.h"
#include "screen/screen.h"
#include "term/terminal.h"

bool status_line_over_terminal = false;

namespace {

pc::ShortWindowRow row_giving_way() {
  if (screen_state.screen_saved) return pc::ShortWindowRow::kEmptier;
  // The Videotex page needs its 24 rows; its service row gives way.
  if (session_state.emulation == Emulation::kVideotex) return pc::ShortWindowRow::kFirst;
  if (status_line_over_terminal && !status_hidden) return pc::ShortWindowRow::kNextToLast;
  return pc::ShortWindowRow::kLast;
}

}  // namespace

int rows_for_server() {
  const int rows = screen_state.max_row + 1;
  return session_state.emulation == Emulation::kVideotex || status_hidden ? rows : rows - 1;
}

void install_short_window_rules() {
  status_line_over_terminal = false;
  pc::set_short_window_chooser(row_giving_way);
  pc::set_server_rows_source(rows_for_server);
}
