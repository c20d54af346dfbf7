#include "capture/backlog_lines.h"

#include <new>

#include "capture/backlog.h"

uint16_t backlog_split_line(uint16_t pos, BacklogLine& line) {
  int length = 0;
  line.text[0] = '\0';
  while (pos != backlog.write_pos) {
    const uint8_t byte = backlog.buffer[pos];
    if (byte == '\n') {
      pos = backlog_next(pos);
      break;
    }
    if (byte == '\r') {
      pos = backlog_next(pos);
      if (pos != backlog.write_pos && backlog.buffer[pos] == '\n') pos = backlog_next(pos);
      break;
    }
    line.text[length++] = static_cast<char>(byte);
    pos = backlog_next(pos);
    if (length == kBacklogLineChars) break;
  }
  line.text[length] = '\0';
  return pos;
}

BacklogLine* backlog_lines(int& count) {
  count = 0;
  if (backlog.buffer == nullptr) return new (std::nothrow) BacklogLine[1];
  BacklogLine scratch;
  for (uint16_t pos = backlog.oldest_pos; pos != backlog.write_pos;) {
    pos = backlog_split_line(pos, scratch);
    ++count;
  }
  BacklogLine* lines = new (std::nothrow) BacklogLine[count > 0 ? count : 1];
  if (lines == nullptr) return nullptr;
  int index = 0;
  for (uint16_t pos = backlog.oldest_pos; pos != backlog.write_pos && index < count; ++index)
    pos = backlog_split_line(pos, lines[index]);
  return lines;
}
