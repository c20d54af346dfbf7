// Fuzz target: ZMODEM data subpackets in each CRC kind (first byte) with a
// buffer limit (second byte); a good one must fit the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "transfer/zmodem/zmodem_frame.h"
#include "zmodem_link_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  FuzzLink link(data + 2, size - 2);
  zm::Session s;
  s.link = &link;
  s.rx_crc_kind = data[0] % 3;
  s.escape_controls = data[0] & 4;
  const size_t max = 1 + data[1] * 4;  // 1..1021
  uint8_t buffer[1024];
  while (!link.done()) {
    size_t length = 0;
    const int end = zm::receive_data(s, buffer, max, length);
    if (end > 0xFF && length > max) std::abort();
    if (end == zm::kTimeout || end == zm::kGotCan) break;
  }
  return 0;
}
