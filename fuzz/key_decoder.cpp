// Random terminal input through the host key decoder, in random pieces at
// random times: no crash, no sanitizer report, never more keys than bytes,
// and nothing left waiting once every delay has run out.
#include "host/terminal/key_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/terminal/mouse_feed.h"
#include "pc/mouse_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t keys = 0;
  size_t mice = 0;
  host::KeyDecoder decoder([&](const host::PcKey& key) {
    if (key.scan_code == 0 && key.character == 0) std::abort();
    ++keys;
  });
  // Reports go on into the mouse driver, which the program asks in turn.
  pc::mouse_driver_attach(true);
  pc::mouse_fn_reset();
  pc::mouse_fn_horizontal_limits(8, 600);
  pc::mouse_fn_vertical_limits(16, 160);
  host::MouseFeed feed;
  decoder.set_mouse_sink([&](const host::MouseReport& report) {
    ++mice;
    feed(report);
    pc::mouse_fn_press_info(mice & 1, nullptr);
    const pc::MouseStatus s = pc::mouse_fn_status();
    if (s.x < 8 || s.x > 600 || s.y < 16 || s.y > 160) std::abort();
  });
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
