// The DEC special graphics set shown with code-page-437 glyphs.
#include <array>

#include "term/ansi_state.h"

namespace {

constexpr uint8_t kDecGlyph[0x7F - 0x60] = {
    0x04, 0xDE, 0xA8, 0xA8, 0xA8, 0xA8, 0xF8, 0xF1,  // ` a b c d e f g
    0xA8, 0xA8, 0xD9, 0xBF, 0xDA, 0xC0, 0xC5, 0x7E,  // h i j k l m n o
    0x2D, 0xC4, 0xC4, 0xC4, 0xC3, 0xB4, 0xC1, 0xC2,  // p q r s t u v w
    0xB3, 0xF3, 0xF2, 0xE3, 0xD8, 0x9C, 0xF9,        // x y z { | } ~
};

constexpr uint8_t dec_glyph(uint8_t byte) {
  if (byte < 0x60 || byte > 0x7E) return byte;
  return kDecGlyph[byte - 0x60];
}

}  // namespace

uint8_t dec_graphics_glyph(uint8_t byte) {
  return dec_glyph(byte);
}

// A table rather than a test: text mixes letters with block glyphs, and a
// range test on every byte would be a branch the processor guesses wrong.
constexpr std::array<std::array<uint8_t, 256>, 2> kAnsiGlyphs = [] {
  std::array<std::array<uint8_t, 256>, 2> table{};
  for (int byte = 0; byte < 256; ++byte) {
    table[0][byte] = static_cast<uint8_t>(byte);
    table[1][byte] = dec_glyph(static_cast<uint8_t>(byte));
  }
  return table;
}();
