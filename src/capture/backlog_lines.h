// The back-log cut into screen lines for the replay viewer.
#pragma once
#include <cstdint>

constexpr int kBacklogLineChars = 80;

struct BacklogLine {
  char text[kBacklogLineChars + 2];  // at most 80 characters, NUL-terminated
};

// Cuts the line that starts at `pos` into `line`; returns the position
// after it. LF ends a line, CR ends it together with a LF that follows,
// and 80 characters end it with the next byte left for the next line.
uint16_t backlog_split_line(uint16_t pos, BacklogLine& line);

// The held bytes as lines: a new array of `count` lines (nullptr when the
// memory cannot be had; an empty ring gives a count of 0 and an array).
BacklogLine* backlog_lines(int& count);
