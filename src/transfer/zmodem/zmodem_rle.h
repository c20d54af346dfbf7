// Run-length coding of ZMODEM data subpackets (CRC-32 with RLE), escape
// byte 0x7E: after it, 0x20..0x3F stand for (code - 29) blanks, 0x40 for
// one 0x7E, and a code above 0x40 for (code - 64) copies of the next byte.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zm {

constexpr uint8_t kRleEscape = 0x7E;
constexpr int kRleMaxRun = 127;

// Worst case of the coded length: every byte a lone 0x7E.
constexpr size_t rle_encoded_max(size_t length) {
  return 2 * length;
}

// Codes `length` bytes into `out` (room for rle_encoded_max); returns the
// coded length.
size_t rle_encode(const uint8_t* data, size_t length, uint8_t* out);

// Decodes into `out` (at most `max` bytes). False on a sequence cut short,
// an unknown code, or output that would pass `max`.
bool rle_decode(const uint8_t* in, size_t length, uint8_t* out, size_t max, size_t& out_length);

}  // namespace zm
