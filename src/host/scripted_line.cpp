#include "host/scripted_line.h"

#include <algorithm>

namespace host {

ScriptedLine::~ScriptedLine() {
  for (auto id : timers_) loop_.cancel_timer(id);
}

void ScriptedLine::deliver_at(uint64_t at_us, std::string bytes) {
  const uint64_t generation = generation_;
  timers_.push_back(loop_.add_timer(at_us, [this, generation, bytes = std::move(bytes)] {
    if (generation != generation_) return;
    for (char c : bytes) {
      uint8_t byte = static_cast<uint8_t>(c);
      if (corrupt_) byte = corrupt_(byte, received_index_);
      ++received_index_;
      arrived_.push_back(byte);
    }
  }));
}

void ScriptedLine::set_inputs_at(uint64_t at_us, pc::ModemInputs inputs) {
  timers_.push_back(loop_.add_timer(at_us, [this, inputs] { inputs_ = inputs; }));
}

void ScriptedLine::drop_carrier_at(uint64_t at_us) {
  timers_.push_back(loop_.add_timer(at_us, [this] {
    inputs_.dcd = false;
    ++generation_;
  }));
}

size_t ScriptedLine::read(uint8_t* buffer, size_t max) {
  const size_t n = std::min(max, arrived_.size());
  std::copy_n(arrived_.begin(), n, buffer);
  arrived_.erase(arrived_.begin(), arrived_.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}

size_t ScriptedLine::write_room() {
  if (refuse_writes_) return 0;
  return write_limit_ ? write_limit_ : 65536;
}

size_t ScriptedLine::write(const uint8_t* bytes, size_t count) {
  const size_t taken = std::min(count, write_room());
  const uint64_t now = loop_.now_us();
  for (size_t i = 0; i < taken; ++i) sent_.push_back({now, bytes[i]});
  return taken;
}

void ScriptedLine::set_break(bool on) {
  if (on && !break_on_) ++break_count_;
  break_on_ = on;
}

std::string ScriptedLine::sent() const {
  std::string out;
  for (size_t i = sent_taken_; i < sent_.size(); ++i) out += static_cast<char>(sent_[i].byte);
  return out;
}

std::string ScriptedLine::take_sent() {
  std::string out = sent();
  sent_taken_ = sent_.size();
  return out;
}

}  // namespace host
