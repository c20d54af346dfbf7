// Fuzz target: ZMODEM headers and data subpackets as a peer may send them.
// The first byte picks the session flags; the rest is the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "transfer/zmodem/zmodem_frame.h"
#include "zmodem_link_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FuzzLink link(data + 1, size - 1);
  zm::Session s;
  s.link = &link;
  s.var_headers = data[0] & 1;
  s.escape_controls = data[0] & 2;
  while (!link.done()) {
    const int type = zm::receive_header(s);
    if (type == zm::kTimeout || type == zm::kZcan) break;
    if (type == zm::kZdata || type == zm::kZfile || type == zm::kZsinit) {
      uint8_t buffer[1024];
      size_t length = 0;
      const int end = zm::receive_data(s, buffer, sizeof buffer, length);
      if (end > 0xFF && length > sizeof buffer) std::abort();
    }
  }
  return 0;
}
