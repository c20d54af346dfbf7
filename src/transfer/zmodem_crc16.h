// The frame layer's CRC-16 (polynomial 0x1021, register starting at 0,
// most significant bit first) in table form, byte by byte, so that headers
// and subpackets can take in their end byte and CRC as they arrive.
#pragma once
#include <array>
#include <cstdint>

namespace zm_crc16_detail {
constexpr std::array<uint16_t, 256> make_table() {
  std::array<uint16_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i << 8;
    for (int k = 0; k < 8; ++k) c = (c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1;
    table[i] = static_cast<uint16_t>(c);
  }
  return table;
}
inline constexpr std::array<uint16_t, 256> kTable = make_table();
}  // namespace zm_crc16_detail

inline uint16_t zm_crc16_update(uint16_t crc, uint8_t byte) {
  return static_cast<uint16_t>(zm_crc16_detail::kTable[(crc >> 8) ^ byte] ^ (crc << 8));
}
