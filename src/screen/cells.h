// Cell addressing and attribute rules shared by the screen routines.
#pragma once
#include <algorithm>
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

// How many characters put_char's common case takes from the cursor on:
// left of the right margin and of the screen's edge, inside the text
// memory, with no mouse pointer on the row to take off. Each steps the
// cursor right, which cannot leave the row. 0 where it takes none.
inline unsigned glyph_room_inside_row() {
  const ScreenState& s = screen_state;
  const unsigned col = s.cursor_col;
  const unsigned row = s.cursor_row;
  const unsigned width = s.max_col + 1u;
  const unsigned index = row * width + col;
  if (col >= s.right_margin || col + 1 >= width || row > s.max_row ||
      index >= pc::kVideoRamBytes / 2 || !s.video_memory ||
      mouse_pointer_on_row(static_cast<uint8_t>(row)))
    return 0;
  const unsigned room = std::min(s.right_margin - col, width - 1 - col);
  return std::min(room, pc::kVideoRamBytes / 2 - index);
}

// put_char's common case for one character, inline for the emulators'
// text: the cell written and the cursor one step right. False, with
// nothing done, where glyph_room_inside_row() is 0.
inline bool put_char_inside_row(uint8_t ch) {
  if (glyph_room_inside_row() == 0) return false;
  ScreenState& s = screen_state;
  const unsigned index = s.cursor_row * (s.max_col + 1u) + s.cursor_col;
  s.video_memory[2 * index] = ch;
  s.video_memory[2 * index + 1] = s.text_attr;
  ++s.cursor_col;
  pc::bios_set_cursor_position(s.cursor_col, s.cursor_row);
  return true;
}

// put_char_inside_row of each of `count` characters, `count` at most
// glyph_room_inside_row(): the cells, then the cursor once.
void put_glyphs_inside_row(const uint8_t* chars, unsigned count);
// The same in insert mode: as many insertions of one blank, each followed
// by put_char_inside_row, the row's end shifted right once by `count`.
void insert_glyphs_inside_row(const uint8_t* chars, unsigned count);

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
