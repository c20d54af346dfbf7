/*
 * Packs runs of equal bytes into short escape sequences and unpacks them again. The two functions
 * share no state and mirror each other through the constants below: what rle_encode writes,
 * rle_decode turns back into the same bytes if the output has room. The decoder also accepts
 * longer runs than the encoder makes, up to 191 copies (code 0xFF).
 */
#include "transfer/zmodem/zmodem_rle.h"

namespace zm {

namespace {
constexpr uint8_t kBlank = 0x20;
constexpr int kBlankCodeBase = 29;  // code = run + 29 for 3..34 blanks
constexpr int kRunCodeBase = 64;    // code = run + 64, then the byte
constexpr int kMaxBlankRun = 34;
}  // namespace

size_t rle_encode(const uint8_t* data, size_t length, uint8_t* out) {
  size_t n = 0;
  size_t i = 0;
  while (i < length) {
    const uint8_t byte = data[i];
    size_t run = 1;
    while (i + run < length && data[i + run] == byte && run < kRleMaxRun) ++run;
    i += run;
    if (run == 1) {
      out[n++] = byte;
      if (byte == kRleEscape) out[n++] = 0x40;
    } else if (run == 2 && byte != kRleEscape) {
      out[n++] = byte;
      out[n++] = byte;
    } else if (byte == kBlank && run <= kMaxBlankRun) {
      out[n++] = kRleEscape;
      out[n++] = static_cast<uint8_t>(run + kBlankCodeBase);
    } else {
      // A pair of 0x7E also lands here, as 7E 42 7E, and so do 35 or more blanks, whose short code
      // would pass 0x3F.
      out[n++] = kRleEscape;
      out[n++] = static_cast<uint8_t>(run + kRunCodeBase);
      out[n++] = byte;
    }
  }
  return n;
}

bool rle_decode(const uint8_t* in, size_t length, uint8_t* out, size_t max, size_t& out_length) {
  size_t n = 0;
  size_t i = 0;
  while (i < length) {
    const uint8_t byte = in[i++];
    if (byte != kRleEscape) {
      if (n >= max) return false;
      out[n++] = byte;
      continue;
    }
    if (i >= length) return false;
    const uint8_t code = in[i++];
    size_t run;
    uint8_t fill;
    if (code >= 0x20 && code <= 0x3F) {
      run = code - kBlankCodeBase;
      fill = kBlank;
    } else if (code == 0x40) {
      run = 1;
      fill = kRleEscape;
    } else if (code > 0x40) {
      if (i >= length) return false;
      run = code - kRunCodeBase;
      fill = in[i++];
    } else {
      return false;
    }
    // n never exceeds max, so the subtraction cannot wrap.
    if (run > max - n) return false;
    for (size_t k = 0; k < run; ++k) out[n++] = fill;
  }
  // Set on success only; after a false return, out may already hold some decoded bytes.
  out_length = n;
  return true;
}

}  // namespace zm
