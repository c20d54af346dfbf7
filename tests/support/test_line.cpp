/*
 * Stands in for a serial line, with plain memory at both ends. Injected bytes wait in a queue
 * until read() hands them over, and written bytes pile up until the test takes them. Calls that
 * set outputs, format or break also leave a text event, in order. The timed calls need the event
 * loop constructor and work through loop timers.
 */
#include "support/test_line.h"

#include <algorithm>

namespace zoka_test {

TestLine::TestLine() = default;

TestLine::TestLine(host::EventLoop& loop) : loop_(&loop) {}

TestLine::~TestLine() {
  // The timer actions capture this object, so none may fire after it is gone.
  if (loop_)
    for (auto id : timers_) loop_->cancel_timer(id);
}

void TestLine::inject(std::string_view bytes) {
  for (char c : bytes) {
    uint8_t byte = static_cast<uint8_t>(c);
    // Corruption happens on injection, so bytes already queued keep their value.
    if (corrupt_) byte = corrupt_(byte, corrupt_index_++);
    incoming_.push_back(byte);
  }
}

void TestLine::inject(const std::vector<uint8_t>& bytes) {
  inject(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

host::EventLoop::Id TestLine::schedule(uint64_t at_us, std::function<void()> action) {
  const auto id = loop_->add_timer(at_us, std::move(action));
  timers_.push_back(id);
  return id;
}

void TestLine::deliver_at(uint64_t at_us, std::string bytes) {
  // The carrier generation is captured when scheduling. A drop firing before the delivery raises
  // it, so the bytes are discarded, even if carrier has returned by then.
  schedule(at_us, [this, generation = carrier_generation_, bytes = std::move(bytes)] {
    if (generation == carrier_generation_) inject(bytes);
  });
}

void TestLine::set_inputs_at(uint64_t at_us, pc::ModemInputs inputs) {
  schedule(at_us, [this, inputs] { inputs_ = inputs; });
}

void TestLine::drop_carrier_at(uint64_t at_us) {
  schedule(at_us, [this] {
    inputs_.dcd = false;
    ++carrier_generation_;
  });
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
  // The bytes stay queued and can be read once RTS is on.
  if (honour_rts_ && !rts_) return 0;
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
  // One time per byte taken, so a write of 3 bytes adds 3 equal entries.
  if (loop_) sent_times_.insert(sent_times_.end(), taken, loop_->now_us());
  // Cannot go below zero, as taken is capped by the room.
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
  // Parity indexes the letters: 0 is N, 2 is E, and 5 or more prints a question mark.
  const char parity = format.parity < 5 ? kParity[format.parity] : '?';
  return std::to_string(format.baud) + " " + std::to_string(format.data_bits) + parity +
         std::to_string(format.stop_bits);
}

}  // namespace zoka_test
