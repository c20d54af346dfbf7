// An 8-pixel-wide console font of the Linux console (PSF 1 or 2, plain or
// gzip-compressed) with its Unicode table, to draw code page 437 glyphs.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace host {

class ConsoleFont {
 public:
  // Reads a font file; false (with the font left empty) when it cannot be
  // read, is not a PSF font, is not 8 pixels wide or has no Unicode table.
  bool load(const std::string& path);
  // Parses the bytes of a font file (already uncompressed).
  bool parse(const std::vector<uint8_t>& bytes);

  int height() const { return height_; }
  // The rows of the glyph of a code point (one byte per row, bit 7 the
  // leftmost pixel), or nullptr when the font has none.
  const uint8_t* glyph(char32_t code_point) const;

 private:
  int height_ = 0;
  std::vector<uint8_t> glyphs_;
  std::unordered_map<char32_t, uint32_t> index_of_;
};

// The fonts tried for pictures: ZOKA_PRINT_FONT when set, then the VGA
// fonts of Debian's console-setup (the first holds most of code page 437;
// the others fill the gaps).
std::vector<std::string> picture_font_paths();

// Reads at most `limit` bytes of a file, gunzipping a .gz one.
bool read_font_file(const std::string& path, std::vector<uint8_t>& bytes, size_t limit);

}  // namespace host
