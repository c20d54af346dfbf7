// The dated greeting box of the start screen.
#pragma once
#include <cstdint>

#include "pc/dos.h"

struct GreetingLines {
  const char* line1;  // CP437
  const char* line2;
};

// The two lines for a date, or nullptr lines when the date has none.
GreetingLines greeting_for_date(const pc::DosDate& date);

// Draws the box for today's DOS date straight into the 80-column text
// video memory at `video_memory`; nothing on an ordinary day.
void start_greeting(uint8_t* video_memory);
