// The packed screen block stored in the program image: u16 unpacked length,
// u16 packed length (both little-endian), then the packed bytes. The
// packing is the common LZSS with a 4096-byte ring: a flag byte announces
// eight items, bit set for a literal byte, clear for a two-byte reference
// (12-bit ring position, 4-bit length 3..18).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

constexpr size_t kLzssRingBytes = 4096;   // N
constexpr size_t kLzssLongestMatch = 18;  // F
constexpr size_t kLzssThreshold = 2;      // references copy more than this
constexpr size_t kScreenBlockHeaderBytes = 4;

struct UnpackedScreen {
  std::unique_ptr<uint8_t[]> bytes;  // null: no image
  size_t length = 0;                 // the unpacked length the block announces
};

// Unpacks a block of `block_bytes` bytes. No image when the unpacked length
// is 0, the header is cut or memory runs out. Packed data that ends early
// leaves the rest of the image as allocated (zeros); a packed length beyond
// the block is cut to the block, and output never goes past the unpacked
// length, whatever the data says.
UnpackedScreen unpack_screen(const uint8_t* block, size_t block_bytes);

// The LZSS decoder itself: unpacks into `out` and returns the bytes written.
size_t lzss_unpack(const uint8_t* packed, size_t packed_bytes, uint8_t* out, size_t out_bytes);
