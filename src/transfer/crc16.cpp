// Eight bytes a step (slicing by 8), as for CRC-32: table k gives the
// register's change for a byte followed by k more. The register's two
// bytes meet the first two of the step.
#include "transfer/crc16.h"

#include <array>

namespace {

using Table = std::array<uint16_t, 256>;
using Tables = std::array<Table, 8>;

constexpr Tables make_tables() {
  Tables tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t reg = i << 8;
    for (int bit = 0; bit < 8; ++bit) reg = (reg & 0x8000) ? (reg << 1) ^ 0x1021 : reg << 1;
    tables[0][i] = static_cast<uint16_t>(reg);
  }
  for (size_t k = 1; k < tables.size(); ++k)
    for (size_t i = 0; i < 256; ++i) {
      const uint16_t before = tables[k - 1][i];
      tables[k][i] = static_cast<uint16_t>((before << 8) ^ tables[0][before >> 8]);
    }
  return tables;
}

constexpr Tables kTables = make_tables();
constexpr const Table& kTable = kTables[0];

}  // namespace

uint16_t crc16_update(uint16_t crc, uint8_t byte) {
  return static_cast<uint16_t>(kTable[((crc >> 8) ^ byte) & 0xFF] ^ (crc << 8));
}

uint16_t crc16_update(uint16_t crc, const uint8_t* data, size_t length) {
  for (; length >= 8; data += 8, length -= 8) {
    crc = kTables[7][(crc >> 8) ^ data[0]] ^ kTables[6][(crc & 0xFF) ^ data[1]] ^
          kTables[5][data[2]] ^ kTables[4][data[3]] ^ kTables[3][data[4]] ^ kTables[2][data[5]] ^
          kTables[1][data[6]] ^ kTables[0][data[7]];
  }
  for (size_t i = 0; i < length; ++i)
    crc = static_cast<uint16_t>(kTable[((crc >> 8) ^ data[i]) & 0xFF] ^ (crc << 8));
  return crc;
}

uint16_t crc16(const uint8_t* data, size_t length) {
  return crc16_update(0, data, length);
}
