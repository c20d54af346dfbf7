#include "transfer/jmodem/jmodem_block.h"

#include <cstring>

uint16_t jmodem_check(const uint8_t* bytes, size_t length) {
  uint16_t sum = 0;
  for (size_t i = 0; i < length; ++i) {
    sum = static_cast<uint16_t>(sum + bytes[i]);
    const unsigned k = static_cast<unsigned>(length - i) & 7;
    sum = static_cast<uint16_t>((sum << k) | (sum >> ((16 - k) & 15)));
  }
  return sum;
}

size_t jmodem_build_block(uint8_t* out, uint8_t flags, uint8_t number, const uint8_t* data,
                          size_t length) {
  const size_t total = length + kJmodemOverhead;
  out[0] = static_cast<uint8_t>(total);
  out[1] = static_cast<uint8_t>(total >> 8);
  out[2] = flags;
  out[3] = number;
  if (length) std::memcpy(out + 4, data, length);
  const uint16_t check = jmodem_check(out, total - 2);
  out[total - 2] = static_cast<uint8_t>(check);
  out[total - 1] = static_cast<uint8_t>(check >> 8);
  return total;
}

bool jmodem_block_intact(const uint8_t* block, size_t length) {
  if (length < kJmodemOverhead) return false;
  if ((block[0] | size_t{block[1]} << 8) != length) return false;
  const uint16_t check = jmodem_check(block, length - 2);
  return block[length - 2] == static_cast<uint8_t>(check) &&
         block[length - 1] == static_cast<uint8_t>(check >> 8);
}

bool jmodem_block_good(const uint8_t* block, size_t length, uint8_t expected_number) {
  return jmodem_block_intact(block, length) && block[3] == expected_number;
}
