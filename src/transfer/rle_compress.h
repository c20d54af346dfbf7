// The run-length compression of ZOK packets and JMODEM blocks: marker
// 0xBB, then the run length (16 bits, low byte first) and the byte.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint8_t kRleMarker = 0xBB;
// The compressor gives up past this many output bytes.
constexpr int kRleCompressLimit = 9216;

// The compressed length in `output` (room for kRleCompressLimit + 4
// bytes), or -1 when it would pass kRleCompressLimit.
int rle_compress(int count, const uint8_t* input, uint8_t* output);

// The expanded length, or -1 when the input ends inside a group or the
// result would not fit `capacity` bytes (input from a peer can ask for
// any run).
int rle_expand(int count, const uint8_t* input, uint8_t* output, size_t capacity);
