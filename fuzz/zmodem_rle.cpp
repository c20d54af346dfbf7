// Fuzz target: the ZMODEM run-length decoder on any bytes, and the coder
// whose output must decode back to its input.
#include "transfer/zmodem/zmodem_rle.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t out[1024];
  size_t n = 0;
  const size_t max = size ? data[0] * 4 : 0;
  if (zm::rle_decode(data, size, out, max, n) && n > max) std::abort();

  const size_t length = size < 1024 ? size : 1024;
  uint8_t coded[zm::rle_encoded_max(1024)];
  const size_t coded_length = zm::rle_encode(data, length, coded);
  if (coded_length > zm::rle_encoded_max(length)) std::abort();
  if (!zm::rle_decode(coded, coded_length, out, sizeof out, n)) std::abort();
  if (n != length || std::memcmp(out, data, length) != 0) std::abort();
  return 0;
}
