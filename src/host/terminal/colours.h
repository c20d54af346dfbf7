// PC text attributes as host terminal colours (SGR): the 16 colours
// through the VGA palette registers, blink, and the monochrome look of
// mode 7.
#pragma once
#include <cstdint>
#include <string>

namespace host {

enum class ColourDepth : uint8_t { kAnsi16, k256, kTrueColour };

struct Rgb {
  uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colour a 6-bit EGA/VGA palette value (bits rgbRGB) shows.
Rgb ega_rgb(uint8_t value);

// What the host terminal can show, from its environment (COLORTERM, TERM).
ColourDepth colour_depth_from_environment();

// Appends the full SGR sequence (ESC [ 0 ; ... m) for an attribute.
// Colours whose palette register holds its default value use the host's
// own 16 colours; others are given as exactly as `depth` allows.
void append_sgr(std::string& out, uint8_t attribute, const uint8_t palette[16], bool mono,
                ColourDepth depth);

}  // namespace host
