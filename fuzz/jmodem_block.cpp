// Fuzz target: JMODEM blocks as a peer may send them, and the expansion of
// their compressed data into a block-sized buffer.
#include "transfer/jmodem/jmodem_block.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "transfer/rle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (jmodem_block_good(data + 1, size - 1, data[0])) {
    if (size - 1 < kJmodemOverhead) std::abort();
  }
  uint8_t out[kJmodemMaxBlock];
  const int n = rle_expand(static_cast<int>(size), data, out, static_cast<int>(sizeof out));
  if (n > static_cast<int>(sizeof out)) std::abort();
  return 0;
}
