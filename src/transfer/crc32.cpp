// Sixteen bytes a step (slicing by 16): table k gives the register's
// change for a byte followed by k more, so the sixteen lookups of a step
// are independent of each other and only the step's XOR waits on the last.
#include "transfer/crc32.h"

namespace {

constexpr size_t kStep = 16;
using Tables = std::array<std::array<uint32_t, 256>, kStep>;

constexpr Tables make_tables() {
  Tables tables{};
  tables[0] = crc32_detail::kTable;
  for (size_t k = 1; k < tables.size(); ++k)
    for (size_t i = 0; i < 256; ++i) {
      const uint32_t before = tables[k - 1][i];
      tables[k][i] = (before >> 8) ^ tables[0][before & 0xFF];
    }
  return tables;
}

constexpr Tables kTables = make_tables();

uint32_t load_le32(const uint8_t* p) {
  return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t length) {
  for (; length >= kStep; data += kStep, length -= kStep) {
    const uint32_t low = crc ^ load_le32(data);
    crc = kTables[15][low & 0xFF] ^ kTables[14][(low >> 8) & 0xFF] ^
          kTables[13][(low >> 16) & 0xFF] ^ kTables[12][low >> 24];
    for (size_t i = 4; i < kStep; ++i) crc ^= kTables[kStep - 1 - i][data[i]];
  }
  for (size_t i = 0; i < length; ++i) crc = crc32_update(crc, data[i]);
  return crc;
}
