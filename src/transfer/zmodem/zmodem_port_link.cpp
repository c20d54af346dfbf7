// Reads wait in the host's poll until a byte or the deadline; a tenth of a
// second is two BIOS ticks (about 110 ms); blocks are taken with what the
// receive queue holds. Sends wait until the transmit queue has room for
// the piece, at most 2 KB at a time.
#include "transfer/zmodem/zmodem_port_link.h"

#include <algorithm>

#include "base/timing.h"
#include "input/keyboard.h"
#include "pc/machine.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"

namespace {
constexpr uint64_t kTenth_us = 2 * 54925;
constexpr KeyCode kCtrlX = 24;
constexpr KeyCode kEscape = 27;
// A stream of received bytes still looks at the keyboard this often.
constexpr unsigned kKeyCheckReads = 4096;
constexpr size_t kMaxPiece = 2048;
}  // namespace

void ZmPortLink::check_keyboard() {
  reads_since_key_check_ = 0;
  if (while_waiting) while_waiting();
  while (key_waiting()) {
    const KeyCode key = get_key();
    if (key == kCtrlX || key == kEscape) throw ZmUserAbort{};
  }
}

bool ZmPortLink::wait_received(int timeout_tenths) {
  if (port_rx_ready(port_)) {
    if (++reads_since_key_check_ >= kKeyCheckReads) check_keyboard();
    return true;
  }
  const uint64_t deadline =
      pc::now_us() + static_cast<uint64_t>(std::max(timeout_tenths, 0)) * kTenth_us;
  for (;;) {
    check_keyboard();
    if (port_rx_ready(port_)) return true;
    if (pc::now_us() >= deadline) return false;
    pc::wait_for_event(deadline);
  }
}

int ZmPortLink::read_one(int timeout_tenths) {
  return wait_received(timeout_tenths) ? port_get(port_) : kZmLinkTimeout;
}

size_t ZmPortLink::read_block(uint8_t* buffer, size_t max, int timeout_tenths) {
  if (!wait_received(timeout_tenths)) return 0;
  return port_get_block(port_, buffer, max);
}

bool ZmPortLink::source_waiting() {
  return port_rx_ready(port_);
}

void ZmPortLink::send(const uint8_t* bytes, size_t count) {
  // Ends early only when the port closes.
  port_write_all(port_, bytes, count, [this] {
    check_keyboard();
    return false;
  });
}

void ZmPortLink::wait_room_or_input(size_t bytes) {
  if (port_tx_free(port_) >= std::min(bytes, kMaxPiece)) return;
  port_wait_tx_room(port_, std::min(bytes, kMaxPiece), [this] {
    check_keyboard();
    return bytes_waiting();
  });
}

void ZmPortLink::send_break() {
  port_break(port_);
}

void ZmPortLink::pause_ms(int ms) {
  delay_ms(static_cast<uint16_t>(std::clamp(ms, 0, 65535)));
}

void ZmPortLink::flush_tx() {
  port_flush_tx(port_);
}

size_t ZmPortLink::tx_pending() {
  return port_tx_pending(port_);
}

void ZmPortLink::discard_rx() {
  port_flush_rx(port_);
}

uint32_t ZmPortLink::speed() {
  return line_settings.speed;
}

void ZmPortLink::give_back() {
  size_t count = 0;
  const uint8_t* bytes = recorded(count);
  // The record is far smaller than the queue, which the receive kept
  // nearly empty; were the queue too full, the oldest recorded bytes would
  // be the ones left out, so that the order stays whole.
  const size_t room = port_rx_room(port_);
  for (size_t i = count; i > 0 && count - i < room; --i) port_unget(port_, bytes[i - 1]);
  stop_recording();
}
