#include "host/terminal/exit_picture.h"

#include <algorithm>

#include "host/terminal/glyphs.h"

namespace host {
namespace {

int row_length(const Frame& frame, int row, int cols) {
  int length = cols;
  while (length > 0 &&
         is_blank_cell(frame.character(length - 1, row), frame.attribute(length - 1, row)))
    --length;
  return length;
}

}  // namespace

std::string exit_picture(const Frame& frame, int host_cols, ColourDepth depth) {
  const int cols = std::min<int>(frame.cols, std::max(host_cols, 0));
  int rows = frame.rows;
  while (rows > 0 && row_length(frame, rows - 1, cols) == 0) --rows;
  // The shell comes back where the program left its cursor, below blank
  // rows if need be (the closing screen leaves it on row 22).
  rows = std::max(rows, std::min<int>(frame.cursor_row, frame.rows));
  std::string out;
  for (int row = 0; row < rows; ++row) {
    const int length = row_length(frame, row, cols);
    int sgr_attr = -1;
    for (int col = 0; col < length; ++col) {
      const uint8_t attr = frame.attribute(col, row);
      if (attr != sgr_attr) {
        append_sgr(out, attr, frame.palette, frame.mono, depth);
        sgr_attr = attr;
      }
      append_glyph(out, frame.character(col, row));
    }
    out += "\x1b[0m\r\n";
  }
  return out;
}

}  // namespace host
