// A screen picture as a PNG image: 8 x 16 pixels a cell, drawn with a
// console font, in the colours of the palette registers.
#pragma once
#include <string>
#include <vector>

#include "host/print/console_font.h"
#include "pc/printer.h"

namespace host {

// The RGB pixels (width cols x 8, height rows x font height) of the
// picture; a glyph the fonts lack is drawn from the first font's '?'.
// Blinking cells are drawn in their shown (visible) phase.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // r, g, b per pixel, row by row
};
RgbImage render_picture(const pc::ScreenPicture& picture, const std::vector<ConsoleFont>& fonts);

// Writes `image` as a PNG file; false when it cannot.
bool write_png(const std::string& path, const RgbImage& image);

}  // namespace host
