// Cell addressing and attribute rules shared by the screen routines.
#pragma once
#include <cstdint>

#include "pc/video.h"
#include "screen/mouse_hooks.h"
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

// put_char's common case, inline for the emulators' text: left of the
// right margin and of the screen's edge, on the screen, with no mouse
// pointer on the row to take off, one cell is written and the cursor
// steps right, which cannot leave the screen. (Left of the edge and on the
// screen, the cell is one of the screen's cells.) False, with nothing
// done, for any other case.
inline bool put_char_inside_row(uint8_t ch) {
  ScreenState& s = screen_state;
  const unsigned col = s.cursor_col;
  const unsigned row = s.cursor_row;
  const unsigned width = s.max_col + 1u;
  const unsigned index = row * width + col;
  uint8_t* const memory = s.video_memory;
  if (col >= s.right_margin || col + 1 >= width || row > s.max_row ||
      index >= pc::kVideoRamBytes / 2 || !memory || mouse_pointer_on_row(static_cast<uint8_t>(row)))
    return false;
  const uint8_t attr = s.text_attr;
  const uint8_t next_col = static_cast<uint8_t>(col + 1);
  s.cursor_col = next_col;
  memory[2 * index] = ch;
  memory[2 * index + 1] = attr;
  pc::bios_set_cursor_position(next_col, static_cast<uint8_t>(row));
  return true;
}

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
