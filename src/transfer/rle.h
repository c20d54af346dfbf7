// The run-length coding of ZOK and JMODEM: 0xBB, a 16-bit little-endian
// count and the byte stand for that many copies of the byte.
#pragma once
#include <cstdint>

constexpr uint8_t kRleMarker = 0xBB;
// The compressor gives up past this output length.
constexpr int kRleLimit = 9216;

// Output length, or -1 when the output would pass kRleLimit bytes (the
// output buffer holds kRleLimit + 4 bytes).
int rle_compress(int count, const uint8_t* input, uint8_t* output);
// Output length, or -1 when the runs would pass `capacity` bytes (the
// input comes from the line: its counts are not trusted). A marker cut off
// at the end of the input is also -1.
int rle_expand(int count, const uint8_t* input, uint8_t* output, int capacity);
