// SGR: colours and renditions as PC text attributes.
#include "term/ansi_state.h"

namespace {
// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// as PC colour numbers.
constexpr uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

uint8_t masked(uint8_t attr, uint8_t and_mask, uint8_t or_value) {
  return static_cast<uint8_t>((attr & and_mask) | or_value);
}
}  // namespace

uint8_t ansi_sgr(uint8_t attr, int code) {
  if (code >= 30 && code <= 37) return masked(attr, 0xF8, kPcColour[code - 30]);
  if (code >= 40 && code <= 47)
    return masked(attr, 0x8F, static_cast<uint8_t>(kPcColour[code - 40] << 4));
  switch (code) {
    case 0:
      return masked(attr, 0x00, 0x07);
    case 1:
      return masked(attr, 0xFF, 0x08);
    case 4:
      return masked(attr, 0xF8, 0x01);  // underline shows as blue
    case 5:
      return masked(attr, 0xFF, 0x80);
    case 7:
      // Reverse: the two 3-bit colours change places; bright and blink stay.
      return static_cast<uint8_t>((attr & 0x88) | ((attr & 0x07) << 4) | ((attr >> 4) & 0x07));
    case 8:
      return masked(attr, 0x88, 0x00);  // concealed
    default:
      return attr;
  }
}
