#include "host/terminal/screen_dump.h"

#include <cstdio>
#include <cstring>

#include "host/terminal/glyphs.h"
#include "pc/video.h"

namespace host {

std::string screen_row_text(const Frame& frame, int row) {
  if (row < 0 || row >= frame.rows) return {};
  int length = frame.cols;
  while (length > 0 &&
         (frame.character(length - 1, row) == ' ' || frame.character(length - 1, row) == 0))
    --length;
  std::string out;
  for (int col = 0; col < length; ++col) append_glyph(out, frame.character(col, row));
  return out;
}

std::string screen_text(const Frame& frame) {
  std::string out;
  for (int row = 0; row < frame.rows; ++row) {
    out += screen_row_text(frame, row);
    out += '\n';
  }
  return out;
}

std::string screen_dump(const Frame& frame) {
  char line[128];
  std::snprintf(line, sizeof line, "screen %dx%d %s cursor %d,%d %s\n", frame.cols, frame.rows,
                frame.mono ? "mono" : "colour", frame.cursor_col, frame.cursor_row,
                !frame.cursor_visible ? "hidden"
                : frame.cursor_block  ? "block"
                                      : "line");
  std::string out = line;
  if (std::memcmp(frame.palette, pc::kDefaultPalette, sizeof frame.palette) != 0) {
    out += "palette";
    for (uint8_t value : frame.palette) {
      std::snprintf(line, sizeof line, " %02X", value);
      out += line;
    }
    out += '\n';
  }
  out += "-- text\n";
  out += screen_text(frame);
  out += "-- attributes\n";
  for (int row = 0; row < frame.rows; ++row) {
    for (int col = 0; col < frame.cols; ++col) {
      std::snprintf(line, sizeof line, "%02X", frame.attribute(col, row));
      out += line;
    }
    out += '\n';
  }
  return out;
}

}  // namespace host
