/*
 * Turns a packed screen block into a plain byte image. unpack_screen checks the header, allocates
 * a zeroed image, then hands the packed bytes to lzss_unpack. The decoder copies its output into a
 * ring as it goes, and later references read from there.
 */
#include "core/unpack_screen.h"

#include <array>
#include <new>

namespace {

// Reads the packed bytes one at a time and says when they are used up.
class ByteSource {
 public:
  ByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool next(uint8_t& byte) {
    if (at_ == size_) return false;
    byte = data_[at_++];
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

uint16_t read_le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

size_t lzss_unpack(const uint8_t* packed, size_t packed_bytes, uint8_t* out, size_t out_bytes) {
  constexpr size_t kRingMask = kLzssRingBytes - 1;
  std::array<uint8_t, kLzssRingBytes> ring{};
  for (size_t i = 0; i < kLzssRingBytes - kLzssLongestMatch; ++i) ring[i] = ' ';
  size_t r = kLzssRingBytes - kLzssLongestMatch;
  size_t written = 0;
  ByteSource source(packed, packed_bytes);
  unsigned flags = 0;
  // The output bound is ours: well-formed data stops by itself, damaged
  // data must not write past the image.
  while (written < out_bytes) {
    flags >>= 1;
    // The ones above bit 7 count the items: after a load, bit 8 stays set through seven shifts,
    // and the eighth clears it and calls for the next flag byte.
    if ((flags & 0x100) == 0) {
      uint8_t c;
      if (!source.next(c)) break;
      flags = c | 0xFF00u;
    }
    if (flags & 1) {
      uint8_t c;
      if (!source.next(c)) break;
      out[written++] = c;
      ring[r] = c;
      r = (r + 1) & kRingMask;
      continue;
    }
    uint8_t i, j;
    if (!source.next(i) || !source.next(j)) break;
    // The high nibble of j supplies position bits 8 to 11: i = 0x34, j = 0x12 gives position 0x134
    // and length 2 + 2 + 1 = 5.
    const size_t position = i | ((j & 0xF0u) << 4);
    const size_t length = (j & 0x0Fu) + kLzssThreshold + 1;
    // Byte by byte, because a reference may overlap what it writes: one starting at r - 1 repeats
    // the last byte.
    for (size_t k = 0; k < length && written < out_bytes; ++k) {
      const uint8_t c = ring[(position + k) & kRingMask];
      out[written++] = c;
      ring[r] = c;
      r = (r + 1) & kRingMask;
    }
  }
  return written;
}

UnpackedScreen unpack_screen(const uint8_t* block, size_t block_bytes) {
  UnpackedScreen screen;
  if (block == nullptr || block_bytes < kScreenBlockHeaderBytes) return screen;
  const size_t unpacked = read_le16(block);
  size_t packed = read_le16(block + 2);
  if (unpacked == 0) return screen;
  if (packed > block_bytes - kScreenBlockHeaderBytes)
    packed = block_bytes - kScreenBlockHeaderBytes;
  screen.bytes.reset(new (std::nothrow) uint8_t[unpacked]());
  if (!screen.bytes) return screen;
  screen.length = unpacked;
  lzss_unpack(block + kScreenBlockHeaderBytes, packed, screen.bytes.get(), unpacked);
  return screen;
}
