// Erasing parts of the terminal with spaces: the whole terminal area, parts
// of the cursor row, and from or to the cursor.
#include "screen/cells.h"
#include "screen/mouse_hooks.h"

namespace {

void blank_cells(int first, int last, uint8_t attr, uint8_t first_row, uint8_t last_row) {
  if (last < first) return;
  MousePointerOff pointer_off(first_row, last_row);
  fill_cells(first, last - first + 1, ' ', plain_attr_rule(attr));
}

int cursor_index() {
  return screen_state.cursor_row * screen_width() + screen_state.cursor_col;
}

int row_start(int row) {
  return row * screen_width();
}

void blank_on_cursor_row(int first_col, int last_col, uint8_t attr) {
  const ScreenState& s = screen_state;
  if (s.cursor_row > s.max_row) return;
  if (last_col > s.max_col) last_col = s.max_col;
  blank_cells(row_start(s.cursor_row) + first_col, row_start(s.cursor_row) + last_col, attr,
              s.cursor_row, s.cursor_row);
}

}  // namespace

void clear_terminal(uint8_t attr) {
  ScreenState& s = screen_state;
  if (attr == 0) attr = kAttrPlain;
  const int last_row = terminal_last_row();
  blank_cells(0, row_start(last_row + 1) - 1, attr, 0, static_cast<uint8_t>(last_row));
  goto_xy(s.window_left, s.window_top);
  set_cursor_visible(true);
}

void erase_to_eol(uint8_t attr) {
  blank_on_cursor_row(screen_state.cursor_col, screen_state.max_col, attr);
}

void erase_from_bol(uint8_t attr) {
  blank_on_cursor_row(screen_state.window_left, screen_state.cursor_col, attr);
}

void erase_line(uint8_t attr) {
  blank_on_cursor_row(screen_state.window_left, screen_state.max_col, attr);
}

void erase_to_eos(uint8_t attr) {
  const int last_row = terminal_last_row();
  if (screen_state.cursor_row > last_row) return;
  blank_cells(cursor_index(), row_start(last_row + 1) - 1, attr, screen_state.cursor_row,
              static_cast<uint8_t>(last_row));
}

void erase_from_bos(uint8_t attr) {
  const ScreenState& s = screen_state;
  int last = cursor_index();
  if (s.cursor_row > s.max_row) return;
  if (s.cursor_col > s.max_col) last = row_start(s.cursor_row) + s.max_col;
  blank_cells(0, last, attr, 0, s.cursor_row);
}
