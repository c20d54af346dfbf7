// CRC-32 of IEEE 802.3 in its reflected form (polynomial 0xEDB88320), as
// ZMODEM and the archivers use it: the register starts at 0xFFFFFFFF and
// the value sent is its complement, low byte first.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

constexpr uint32_t kCrc32Start = 0xFFFFFFFFu;
// The register after a good frame has also taken in its own (complemented)
// CRC bytes.
constexpr uint32_t kCrc32Residue = 0xDEBB20E3u;

namespace crc32_detail {
constexpr std::array<uint32_t, 256> make_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
inline constexpr std::array<uint32_t, 256> kTable = make_table();
}  // namespace crc32_detail

inline uint32_t crc32_update(uint32_t crc, uint8_t byte) {
  return crc32_detail::kTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

// The register after `length` more bytes (crc32.cpp: eight a step).
uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t length);

// The finished CRC of a block (start, bytes, complement).
inline uint32_t crc32(const uint8_t* data, size_t length) {
  return ~crc32_update(kCrc32Start, data, length);
}
