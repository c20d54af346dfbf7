#include "transfer/crc32.h"

uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t length) {
  for (size_t i = 0; i < length; ++i) crc = crc32_update(crc, data[i]);
  return crc;
}
