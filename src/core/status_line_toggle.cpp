// ALT-F: the last row goes to the terminal or back to the status line.
#include "sound/music.h"
#include "core/status_line.h"
#include "screen/mouse_hooks.h"
#include "screen/screen.h"

namespace {
constexpr uint8_t kFreedRowAttr = 0x07;
}  // namespace

void toggle_status_line() {
  ScreenState& s = screen_state;
  const bool mouse = mouse_pointer_in_use();
  if (mouse) mouse_pointer_hide();
  if (status_hidden) {
    s.bottom_row = s.max_row - 1;
    if (s.cursor_row > s.bottom_row) goto_xy(s.cursor_col, s.bottom_row);
    status_hidden = 0;
    draw_status_line();
    effect_close();
  } else {
    for (int col = 0; col <= s.max_col; ++col)
      put_text_at(static_cast<uint8_t>(col), s.max_row, " ", kFreedRowAttr);
    s.bottom_row = s.max_row;
    effect_open();
    status_hidden = 1;
  }
  if (mouse) mouse_pointer_show();
}
