#include "host/print/text_picture.h"

#include "host/terminal/glyphs.h"

namespace host {

std::string text_picture(const pc::ScreenPicture& picture) {
  std::string out;
  for (int row = 0; row < picture.rows; ++row) {
    std::string line;
    int kept = 0;  // bytes up to the last non-blank cell
    for (int col = 0; col < picture.cols; ++col) {
      const uint8_t ch = picture.cells[2u * (static_cast<size_t>(row) * picture.cols + col)];
      append_glyph(line, ch);
      if (ch != 0 && ch != ' ') kept = static_cast<int>(line.size());
    }
    line.resize(static_cast<size_t>(kept));
    out += line + "\n";
  }
  return out;
}

}  // namespace host
