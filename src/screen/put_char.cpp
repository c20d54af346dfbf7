// The terminal's character writer: store at the cursor, advance, wrap at the
// right margin and scroll the terminal rectangle.
#include "screen/cells.h"
#include "screen/mouse_hooks.h"

namespace {

// At the right margin: wrap (and scroll) or stay on the margin.
void put_char_at_margin(uint8_t ch) {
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
  ScreenState& s = screen_state;
  const uint8_t col = s.cursor_col;
  const uint8_t row = s.cursor_row;
  // Most characters land left of the margin, on the screen, with no mouse
  // pointer to take off: one cell written and the cursor one step right.
  // The fields are read before the cell is written, which may alias them.
  if (col < s.right_margin && col < s.max_col && row <= s.max_row && !mouse_pointer_shown()) {
    const int index = row * (s.max_col + 1) + col;
    const uint8_t attr = s.text_attr;
    if (index < screen_cells()) {
      uint8_t* memory = screen_memory();
      memory[2 * index] = ch;
      memory[2 * index + 1] = attr;
    }
    goto_xy(static_cast<uint8_t>(col + 1), row);
    return;
  }
  put_char_at_margin(ch);
}
