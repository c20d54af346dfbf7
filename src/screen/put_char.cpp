// The terminal's character writer: store at the cursor, advance, wrap at the
// right margin and scroll the terminal rectangle.
#include "screen/cells.h"
#include "screen/mouse_hooks.h"

namespace {

// Any cursor: at the right margin it wraps (and scrolls) or stays.
void put_char_anywhere(uint8_t ch) {
  ScreenState& s = screen_state;
  MousePointerOff pointer_off(s.cursor_row, s.cursor_row);
  if (uint8_t* cell = cell_at(s.cursor_col, s.cursor_row)) {
    cell[0] = ch;
    cell[1] = s.text_attr;
  }
  if (s.cursor_col + 1 > s.right_margin) {
    if (s.wrap_mode == 1) {
      s.cursor_col = 0;
      if (s.cursor_row + 1 > s.bottom_row) {
        scroll_window_up(1, s.scroll_left, s.scroll_top, s.right_margin, s.bottom_row);
        s.cursor_row = s.bottom_row;
      } else {
        ++s.cursor_row;
      }
    } else {
      s.cursor_col = s.right_margin;
    }
  } else {
    ++s.cursor_col;
  }
  goto_xy(s.cursor_col, s.cursor_row);
}

}  // namespace

void put_char(uint8_t ch) {
  if (!put_char_inside_row(ch)) put_char_anywhere(ch);
}

void put_glyphs_inside_row(const uint8_t* chars, unsigned count) {
  if (count == 0) return;
  ScreenState& s = screen_state;
  uint8_t* cell = s.video_memory + 2u * (s.cursor_row * (s.max_col + 1u) + s.cursor_col);
  const uint8_t attr = s.text_attr;
  for (unsigned i = 0; i < count; ++i) {
    cell[2 * i] = chars[i];
    cell[2 * i + 1] = attr;
  }
  s.cursor_col = static_cast<uint8_t>(s.cursor_col + count);
  pc::bios_set_cursor_position(s.cursor_col, s.cursor_row);
}
