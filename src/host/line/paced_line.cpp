#include "host/line/paced_line.h"

#include <algorithm>

namespace host {

uint64_t line_char_time_us(const pc::LineFormat& format) {
  const uint64_t bits = 1u + format.data_bits + (format.parity != 0 ? 1u : 0u) + format.stop_bits;
  const uint64_t baud = std::max<uint32_t>(format.baud, 1);
  return (bits * 1'000'000 + baud - 1) / baud;
}

PacedLine::PacedLine(EventLoop& loop, std::unique_ptr<pc::LineBackend> inner)
    : loop_(loop), inner_(std::move(inner)), char_time_us_(line_char_time_us({})) {}

PacedLine::~PacedLine() {
  if (rx_timer_) loop_.cancel_timer(rx_timer_);
  if (tx_timer_) loop_.cancel_timer(tx_timer_);
}

void PacedLine::set_format(const pc::LineFormat& format) {
  char_time_us_ = line_char_time_us(format);
  inner_->set_format(format);
}

size_t PacedLine::budget(uint64_t& next_us, size_t wanted) {
  const uint64_t now = loop_.now_us();
  // An idle line does not save up more than a short burst.
  const uint64_t earliest =
      now > kBurstChars * char_time_us_ ? now - kBurstChars * char_time_us_ : 0;
  next_us = std::max(next_us, earliest);
  if (next_us > now) return 0;
  const uint64_t due = (now - next_us) / char_time_us_ + 1;
  return static_cast<size_t>(std::min<uint64_t>(due, wanted));
}

void PacedLine::wake_at(EventLoop::Id& timer, uint64_t at_us) {
  if (timer) return;
  timer = loop_.add_timer(at_us, [&timer] { timer = 0; });
}

size_t PacedLine::read(uint8_t* buffer, size_t max) {
  const size_t allowed = budget(rx_next_us_, max);
  if (allowed == 0) {
    wake_at(rx_timer_, rx_next_us_);
    return 0;
  }
  const size_t got = inner_->read(buffer, allowed);
  rx_next_us_ += got * char_time_us_;
  // There may be more behind: come back when the next one is due.
  if (got == allowed) wake_at(rx_timer_, rx_next_us_);
  return got;
}

size_t PacedLine::write_room() {
  const size_t room = inner_->write_room();
  if (room == 0) return 0;
  const size_t allowed = budget(tx_next_us_, room);
  if (allowed == 0) wake_at(tx_timer_, tx_next_us_);
  return allowed;
}

size_t PacedLine::write(const uint8_t* bytes, size_t count) {
  const size_t allowed = std::min(count, write_room());
  const size_t taken = allowed ? inner_->write(bytes, allowed) : 0;
  tx_next_us_ += taken * char_time_us_;
  return taken;
}

}  // namespace host
