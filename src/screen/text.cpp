// Texts and single cells written straight into the text memory.
#include <cstring>

#include "screen/cells.h"

// A text runs on into the following rows; it stops at the last cell of the
// screen rather than writing past it.
int put_text_at(uint8_t col, uint8_t row, const char* text, uint8_t attr) {
  if (col > screen_state.max_col || row > screen_state.max_row || !text) return 0;
  attr = text_attr_rule(attr);
  const int first = row * screen_width() + col;
  const int room = screen_cells() - first;
  int written = 0;
  uint8_t* cell = cell_at(col, row);
  for (; text[written] && written < room; ++written, cell += 2) {
    cell[0] = static_cast<uint8_t>(text[written]);
    cell[1] = attr;
  }
  return written;
}

uint8_t read_char_at(uint8_t col, uint8_t row) {
  const uint8_t* cell = cell_at(col, row);
  return cell ? cell[0] : 0;
}

uint8_t read_attr_at(uint8_t col, uint8_t row) {
  const uint8_t* cell = cell_at(col, row);
  return cell ? cell[1] : 0;
}

void set_attr_at(uint8_t col, uint8_t row, uint8_t attr) {
  if (uint8_t* cell = cell_at(col, row)) cell[1] = attr;
}

void clear_screen(uint8_t attr) {
  attr = plain_attr_rule(attr);
  fill_cells(0, screen_cells(), ' ', attr);
  goto_xy(0, 0);
  screen_state.text_attr = attr;
  set_cursor_visible(true);
}

void fill_attr_rect(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attr) {
  if (!screen_state.colour_active) attr = kAttrHighlight;
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) set_attr_at(col, row, attr);
}
