// The start screen drawn when the program starts, with its dated greeting
// box.
#pragma once
#include <cstdint>

#include "pc/dos.h"

// Draws the 40 x 21 start screen with its top-left corner at (col, row).
// It stays until the terminal's output or a clear-screen covers it.
void show_start_screen(uint8_t col, uint8_t row);

// The dated greeting box.
struct GreetingLines {
  const char* line1;  // CP437
  const char* line2;
};

// The two lines for a date, or nullptr lines when the date has none.
GreetingLines greeting_for_date(const pc::DosDate& date);

// Draws the box for today's DOS date straight into the 80-column text
// video memory at `video_memory`; nothing on an ordinary day.
void start_greeting(uint8_t* video_memory);
