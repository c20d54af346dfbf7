// Copy of the terminal screen to the printer on the Print-Screen key, and
// the part of the screen that the memo and the print copy.
#pragma once
#include <cstdint>
#include <string>

// Does nothing unless session_state.print_screen_requested is set; clears it when done.
void print_screen();

// The part of the screen that the memo and the print copy: the Videotex
// page in Videotex, otherwise the terminal rows, all columns.
struct ScreenArea {
  uint8_t left, top, right, bottom;
};
ScreenArea captured_area();

// A cell as the memo and the print write it: NUL becomes a space, other
// control codes '*'; with `blank_full_block` (the memo in Videotex) the
// full block becomes a space too.
uint8_t captured_char(uint8_t ch, bool blank_full_block);

// One row of the area, converted, trailing spaces removed.
std::string captured_row_text(const ScreenArea& area, uint8_t row, bool blank_full_block);
