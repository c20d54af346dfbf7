#include "transfer/rle_compress.h"

#include <cstring>

namespace {
constexpr int kGroupBytes = 4;
constexpr int kMaxRun = 0xFFFF;
}  // namespace

int rle_compress(int count, const uint8_t* input, uint8_t* output) {
  int n = 0;
  int i = 0;
  while (i < count) {
    const uint8_t byte = input[i];
    if (byte != kRleMarker && (i + 1 >= count || input[i + 1] != byte)) {
      output[n++] = byte;
      ++i;
    } else {
      int run = 1;
      while (i + run < count && input[i + run] == byte && run < kMaxRun) ++run;
      output[n++] = kRleMarker;
      output[n++] = static_cast<uint8_t>(run);
      output[n++] = static_cast<uint8_t>(run >> 8);
      output[n++] = byte;
      i += run;
    }
    if (n > kRleCompressLimit) return -1;
  }
  return n;
}

int rle_expand(int count, const uint8_t* input, uint8_t* output, size_t capacity) {
  size_t n = 0;
  int i = 0;
  while (i < count) {
    if (input[i] != kRleMarker) {
      if (n >= capacity) return -1;
      output[n++] = input[i++];
      continue;
    }
    if (i + kGroupBytes > count) return -1;
    const size_t run = input[i + 1] | size_t{input[i + 2]} << 8;
    if (run > capacity - n) return -1;
    std::memset(output + n, input[i + 3], run);
    n += run;
    i += kGroupBytes;
  }
  return static_cast<int>(n);
}
