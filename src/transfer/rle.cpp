#include "transfer/rle.h"

#include <cstring>

int rle_compress(int count, const uint8_t* input, uint8_t* output) {
  int out = 0;
  int i = 0;
  while (i < count) {
    const uint8_t byte = input[i];
    if (byte != kRleMarker && (i + 1 >= count || input[i + 1] != byte)) {
      if (out >= kRleLimit) return -1;
      output[out++] = byte;
      ++i;
      continue;
    }
    int run = 1;
    while (i + run < count && input[i + run] == byte && run < 0xFFFF) ++run;
    if (out + 4 > kRleLimit) return -1;
    output[out++] = kRleMarker;
    output[out++] = static_cast<uint8_t>(run);
    output[out++] = static_cast<uint8_t>(run >> 8);
    output[out++] = byte;
    i += run;
  }
  return out;
}

int rle_expand(int count, const uint8_t* input, uint8_t* output, int capacity) {
  int out = 0;
  for (int i = 0; i < count;) {
    if (input[i] != kRleMarker) {
      if (out >= capacity) return -1;
      output[out++] = input[i++];
      continue;
    }
    if (i + 4 > count) return -1;
    const int run = input[i + 1] | (input[i + 2] << 8);
    if (run > capacity - out) return -1;
    std::memset(output + out, input[i + 3], static_cast<size_t>(run));
    out += run;
    i += 4;
  }
  return out;
}
