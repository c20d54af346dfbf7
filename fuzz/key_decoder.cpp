// Random terminal input through the host key decoder, in random pieces at
// random times: no crash, no sanitizer report, never more keys than bytes,
// and nothing left waiting once every delay has run out.
#include "host/terminal/key_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t keys = 0;
  size_t mice = 0;
  host::KeyDecoder decoder([&](const host::PcKey& key) {
    if (key.scan_code == 0 && key.character == 0) std::abort();
    ++keys;
  });
  decoder.set_mouse_sink([&](const host::MouseReport&) { ++mice; });
  decoder.set_linux_console(data[0] & 1);
  // The first byte also sets how the rest is cut: piece length and the
  // time between pieces.
  const size_t piece = 1 + (data[0] >> 1) % 16;
  const uint64_t gap_us = (data[0] & 0x80) ? host::KeyDecoder::kEscDelay_us + 1 : 1000;
  uint64_t now_us = 0;
  size_t fed = 0;
  for (size_t i = 1; i < size; i += piece) {
    const size_t n = size - i < piece ? size - i : piece;
    decoder.feed(data + i, n, now_us);
    fed += n;
    now_us += gap_us;
    if (decoder.deadline_us() <= now_us) decoder.expire(now_us);
  }
  decoder.expire(now_us + 10 * host::KeyDecoder::kPartialSequence_us);
  if (decoder.deadline_us() != host::KeyDecoder::kNoDeadline) std::abort();
  if (keys + mice > fed) std::abort();
  return 0;
}
