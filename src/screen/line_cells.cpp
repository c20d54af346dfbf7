// Cells moved within the cursor row (insert and delete of characters) and
// the backward tab.
#include <cstring>

#include "screen/cells.h"
#include "screen/mouse_hooks.h"

// Each round shifts the row right of the cursor by one cell; after as many
// rounds as there are cells to the right nothing changes any more, so the
// count is bounded by that.
static int rounds_within_row(uint8_t n) {
  const int cells_right = screen_state.max_col - screen_state.cursor_col;
  return n < cells_right + 1 ? n : cells_right + 1;
}

void insert_blanks(uint8_t n, uint8_t ch) {
  const ScreenState& s = screen_state;
  uint8_t* cursor_cell = cell_at(s.cursor_col, s.cursor_row);
  if (!cursor_cell) return;
  MousePointerOff pointer_off(s.cursor_row, s.cursor_row);
  const int moved_bytes = 2 * (s.max_col - s.cursor_col);  // cursor .. max_col - 1
  for (int round = rounds_within_row(n); round > 0; --round) {
    std::memmove(cursor_cell + 2, cursor_cell, moved_bytes);
    cursor_cell[0] = ch;
    cursor_cell[1] = s.text_attr;
  }
}

void delete_chars(uint8_t n) {
  const ScreenState& s = screen_state;
  uint8_t* cursor_cell = cell_at(s.cursor_col, s.cursor_row);
  if (!cursor_cell) return;
  MousePointerOff pointer_off(s.cursor_row, s.cursor_row);
  const int moved_bytes = 2 * (s.max_col - s.cursor_col);  // cursor + 1 .. max_col
  for (int round = rounds_within_row(n); round > 0; --round)
    std::memmove(cursor_cell, cursor_cell + 2, moved_bytes);
}

void back_tab(uint8_t n) {
  const ScreenState& s = screen_state;
  int stops_left = 0;
  for (uint8_t stop : s.tab_stops)
    if (stop < s.right_margin && stop < s.cursor_col) ++stops_left;
  const int index = stops_left - n;
  if (index < 0 || index >= static_cast<int>(sizeof s.tab_stops)) return;
  goto_xy(s.tab_stops[index], s.cursor_row);
}
