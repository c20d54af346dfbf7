#include "support/test_line.h"

#include <algorithm>

namespace zoka_test {

TestLine::TestLine() = default;

void TestLine::inject(std::string_view bytes) {
  incoming_.insert(incoming_.end(), bytes.begin(), bytes.end());
}

void TestLine::inject(const std::vector<uint8_t>& bytes) {
  incoming_.insert(incoming_.end(), bytes.begin(), bytes.end());
}

std::string TestLine::take_sent() {
  std::string out;
  out.swap(sent_);
  return out;
}

void TestLine::limit_write_room(size_t bytes) {
  room_limited_ = true;
  room_ = bytes;
}

std::vector<std::string> TestLine::take_events() {
  std::vector<std::string> out;
  out.swap(events_);
  return out;
}

size_t TestLine::read(uint8_t* buffer, size_t max) {
  const size_t count = std::min(max, incoming_.size());
  std::copy_n(incoming_.begin(), count, buffer);
  incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<std::ptrdiff_t>(count));
  return count;
}

size_t TestLine::write_room() {
  return room_limited_ ? room_ : kUnlimitedRoom;
}

size_t TestLine::write(const uint8_t* bytes, size_t count) {
  if (refuse_writes_) return 0;
  const size_t taken = std::min(count, write_room());
  sent_.append(reinterpret_cast<const char*>(bytes), taken);
  if (room_limited_) room_ -= taken;
  return taken;
}

void TestLine::set_modem_outputs(bool dtr, bool rts) {
  dtr_ = dtr;
  rts_ = rts;
  events_.push_back("dtr=" + std::to_string(dtr) + " rts=" + std::to_string(rts));
}

void TestLine::set_format(const pc::LineFormat& format) {
  format_ = format;
  events_.push_back("format " + format_text(format));
}

void TestLine::set_break(bool on) {
  break_on_ = on;
  events_.push_back(on ? "break on" : "break off");
}

std::string format_text(const pc::LineFormat& format) {
  static const char kParity[] = "NOEMS";
  const char parity = format.parity < 5 ? kParity[format.parity] : '?';
  return std::to_string(format.baud) + " " + std::to_string(format.data_bits) + parity +
         std::to_string(format.stop_bits);
}

}  // namespace zoka_test
