// The row mode changed by a command key: ALT-W and the configuration
// screen's row count.
#include "base/session.h"
#include "config/config_block.h"
#include "core/commands_actions.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "sound/music.h"
#include "term/terminal.h"
#include "term/videotex_page.h"

namespace {

// The rows asked for by the video card's own check: an adapter that
// cannot show them keeps its rows.
constexpr bool kCheckCard = true;

void after_row_mode_change() {
  if (session_state.emulation == Emulation::kVideotex) draw_videotex_keyboard_frame();
  // The pointer's limits and position belong to the old row count.
  if (mouse_in_use && mouse_reset()) mouse_init();
}

}  // namespace

void toggle_extended_mode() {
  if (screen_state.big_font) {
    clear_screen(config.terminal_attr);
    if (config.screen_lines == 28)
      set_lines_28(kCheckCard);
    else
      set_lines_25(kCheckCard);
    effect_close();
  } else {
    set_lines_50(kCheckCard);
    clear_screen(config.terminal_attr);
    effect_open();
  }
  after_row_mode_change();
}

bool align_row_mode_with_settings() {
  const ScreenState& s = screen_state;
  const uint8_t rows_before = s.max_row;
  switch (config.screen_lines) {
    case 50:
      if (!s.big_font) set_lines_50(kCheckCard);
      break;
    case 25:
      // Any other row count goes back to 25, the 33 rows of a display
      // found that way included.
      if (s.big_font || s.max_row != 24) set_lines_25(kCheckCard);
      break;
    case 28:
      // 33 rows instead when the display was found with 33.
      if (s.big_font || s.max_row == 24) set_lines_28(kCheckCard);
      break;
    default:
      break;
  }
  if (s.max_row == rows_before) return false;
  clear_screen_command();
  return true;
}
