#include "host/line/paced_line.h"

#include <algorithm>

namespace host {

uint64_t line_char_time_us(const pc::LineFormat& format) {
  const uint64_t bits = 1u + format.data_bits + (format.parity != 0 ? 1u : 0u) + format.stop_bits;
  const uint64_t baud = std::max<uint32_t>(format.baud, 1);
  return (bits * 1'000'000 + baud - 1) / baud;
}

namespace {

uint64_t char_time_ns(const pc::LineFormat& format) {
  const uint64_t bits = 1u + format.data_bits + (format.parity != 0 ? 1u : 0u) + format.stop_bits;
  const uint64_t baud = std::max<uint32_t>(format.baud, 1);
  return bits * 1'000'000'000 / baud;
}

uint64_t burst_for(uint64_t char_time_ns) {
  return std::max(PacedLine::kBurstChars * char_time_ns, PacedLine::kBurstWindow_us * 1000);
}

}  // namespace

PacedLine::PacedLine(EventLoop& loop, std::unique_ptr<pc::LineBackend> inner)
    : loop_(loop),
      inner_(std::move(inner)),
      char_time_ns_(char_time_ns({})),
      burst_ns_(burst_for(char_time_ns_)) {}

PacedLine::~PacedLine() {
  if (rx_timer_) loop_.cancel_timer(rx_timer_);
  if (tx_timer_) loop_.cancel_timer(tx_timer_);
}

void PacedLine::set_format(const pc::LineFormat& format) {
  char_time_ns_ = char_time_ns(format);
  burst_ns_ = burst_for(char_time_ns_);
  inner_->set_format(format);
}

// Kept in nanoseconds: microseconds would run a 115200-baud line 0.2 % slow.
size_t PacedLine::budget(uint64_t& next_ns, size_t wanted) {
  const uint64_t now = loop_.now_us() * 1000;
  // An idle line does not save up more than a short burst.
  const uint64_t earliest = now > burst_ns_ ? now - burst_ns_ : 0;
  next_ns = std::max(next_ns, earliest);
  if (next_ns > now) return 0;
  const uint64_t due = (now - next_ns) / char_time_ns_ + 1;
  return static_cast<size_t>(std::min<uint64_t>(due, wanted));
}

void PacedLine::wake_at(EventLoop::Id& timer, uint64_t at_ns) {
  if (timer) return;
  timer = loop_.add_timer((at_ns + 999) / 1000, [&timer] { timer = 0; });
}

size_t PacedLine::read(uint8_t* buffer, size_t max) {
  const size_t allowed = budget(rx_next_ns_, max);
  if (allowed == 0) {
    wake_at(rx_timer_, rx_next_ns_);
    return 0;
  }
  const size_t got = inner_->read(buffer, allowed);
  rx_next_ns_ += got * char_time_ns_;
  // There may be more behind: come back when the next one is due.
  if (got == allowed) wake_at(rx_timer_, rx_next_ns_);
  return got;
}

size_t PacedLine::write_room() {
  const size_t room = inner_->write_room();
  if (room == 0) return 0;
  const size_t allowed = budget(tx_next_ns_, room);
  if (allowed == 0) wake_at(tx_timer_, tx_next_ns_);
  return allowed;
}

size_t PacedLine::write(const uint8_t* bytes, size_t count) {
  const size_t allowed = std::min(count, write_room());
  const size_t taken = allowed ? inner_->write(bytes, allowed) : 0;
  tx_next_ns_ += taken * char_time_ns_;
  return taken;
}

}  // namespace host
