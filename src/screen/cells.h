// Cell addressing and attribute rules shared by the screen routines.
#pragma once
#include <cstdint>

#include "screen/screen.h"

// The text memory in use (the colour segment until detect_video chose).
uint8_t* screen_memory();

inline int screen_width() {
  return screen_state.max_col + 1;
}
inline int screen_height() {
  return screen_state.max_row + 1;
}
// Cells of the screen, never more than the text memory holds.
int screen_cells();

// The two bytes of cell (col, row), or nullptr outside the screen.
uint8_t* cell_at(int col, int row);

// Writes `count` cells of (ch, attr) from the linear cell index `first`,
// clipped to the screen.
void fill_cells(int first, int count, uint8_t ch, uint8_t attr);

// Monochrome rule of texts and fields: all but 0x70 become 0x07.
uint8_t text_attr_rule(uint8_t attr);
// Monochrome rule of boxes and erasing: always 0x07.
uint8_t plain_attr_rule(uint8_t attr);
// Attribute of rows uncovered by a scroll: the emulator's erase attribute
// (fill_attr) while it is set and nonzero, else the one given.
uint8_t scroll_fill_attr(uint8_t attr);

// Last row that belongs to the terminal (max_row - 1, or max_row when the
// status line is hidden).
int terminal_last_row();
