// A serial device's marked input through the decoder: never more bytes out
// than in, a mark only on the last byte out, a marked break is a 00h.
#include "host/line/marked_errors.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::MarkedErrorDecoder decoder;
  size_t out = 0;
  for (size_t i = 0; i < size; ++i) {
    const auto result = decoder.feed(data[i]);
    if (result.count > 2) abort();
    if (result.mark != host::MarkedErrorDecoder::Mark::kNone && result.count != 1) abort();
    if (result.mark == host::MarkedErrorDecoder::Mark::kBreak && result.bytes[0] != 0) abort();
    out += result.count;
    if (out > i + 1) abort();
  }
  return 0;
}
