#include "host/terminal/colours.h"

#include <cstdlib>
#include <cstring>

#include "pc/video.h"

namespace host {
namespace {

// PC colour numbers (blue is bit 0) to ANSI ones (red is bit 0).
constexpr uint8_t kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void append_number(std::string& out, int n) {
  out += std::to_string(n);
}

int distance(const Rgb& a, const Rgb& b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

int cube_level(uint8_t v) {
  return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40;
}

// One colour as SGR parameters: base 30 for the foreground, 40 for the
// background.
void append_colour(std::string& out, int pc_index, const uint8_t palette[16], ColourDepth depth,
                   int base) {
  uint8_t index = static_cast<uint8_t>(pc_index);
  const uint8_t value = palette[index] & 0x3F;
  if (value != pc::kDefaultPalette[index]) {
    const Rgb rgb = ega_rgb(value);
    if (depth == ColourDepth::kTrueColour) {
      out += base == 30 ? "38;2;" : "48;2;";
      append_number(out, rgb.r);
      out += ';';
      append_number(out, rgb.g);
      out += ';';
      append_number(out, rgb.b);
      return;
    }
    if (depth == ColourDepth::k256) {
      out += base == 30 ? "38;5;" : "48;5;";
      append_number(out, 16 + 36 * cube_level(rgb.r) + 6 * cube_level(rgb.g) + cube_level(rgb.b));
      return;
    }
    // Sixteen colours only: the nearest of the standard ones.
    int best = 0;
    for (int i = 1; i < 16; ++i)
      if (distance(ega_rgb(pc::kDefaultPalette[i]), rgb) <
          distance(ega_rgb(pc::kDefaultPalette[best]), rgb))
        best = i;
    index = static_cast<uint8_t>(best);
  }
  const bool bright = index >= 8;
  // Bright backgrounds do not occur (bit 7 is blink), but a palette can
  // map a background to a bright colour: 100-107 then.
  append_number(out, (bright ? base + 60 : base) + kPcToAnsi[index & 7]);
}

void append_mono(std::string& out, uint8_t attribute) {
  const uint8_t fg = attribute & 0x07;
  const uint8_t bg = (attribute >> 4) & 0x07;
  const bool bright = attribute & 0x08;
  if (bg == 7 && fg == 0) {
    out += "30;47";  // reverse video
  } else if (fg == 0) {
    out += "30;40";  // nothing shows
  } else {
    if (fg == 1) out += "4;";  // underline
    out += bright ? "97;40" : "37;40";
  }
}

}  // namespace

Rgb ega_rgb(uint8_t value) {
  auto level = [value](int high_bit, int low_bit) {
    return static_cast<uint8_t>(((value >> high_bit) & 1) * 0xAA + ((value >> low_bit) & 1) * 0x55);
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

ColourDepth colour_depth_from_environment() {
  const char* colorterm = std::getenv("COLORTERM");
  if (colorterm != nullptr &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return ColourDepth::kTrueColour;
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::strstr(term, "256") != nullptr) return ColourDepth::k256;
  return ColourDepth::kAnsi16;
}

void append_sgr(std::string& out, uint8_t attribute, const uint8_t palette[16], bool mono,
                ColourDepth depth) {
  out += "\x1b[0;";
  if (attribute & 0x80) out += "5;";
  if (mono) {
    append_mono(out, attribute);
  } else {
    append_colour(out, attribute & 0x0F, palette, depth, 30);
    out += ';';
    append_colour(out, (attribute >> 4) & 0x07, palette, depth, 40);
  }
  out += 'm';
}

}  // namespace host
