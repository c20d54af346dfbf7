// The hardware cursor: its place and its shape (font height, insert mode,
// monochrome adapter).
#include "pc/video.h"
#include "screen/screen.h"

constexpr uint8_t kCursorHidden = 0x20;

void set_cursor_visible(bool visible) {
  if (!visible) {
    pc::bios_set_cursor_shape(kCursorHidden, pc::video_state().cursor_end);
    return;
  }
  const bool insert = screen_state.insert_cursor != 0;
  if (screen_state.big_font)
    pc::bios_set_cursor_shape(insert ? 2 : 4, 5);
  else if (screen_state.mono_display)
    pc::bios_set_cursor_shape(insert ? 9 : 11, 12);
  else
    pc::bios_set_cursor_shape(insert ? 4 : 6, 7);
}

void goto_xy(uint8_t col, uint8_t row) {
  if (col > screen_state.max_col || row > screen_state.max_row) return;
  pc::bios_set_cursor_position(col, row);
  screen_state.cursor_col = col;
  screen_state.cursor_row = row;
}
