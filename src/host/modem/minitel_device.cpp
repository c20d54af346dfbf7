#include "host/modem/minitel_device.h"

namespace host {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kPro1 = 0x39, kPro2 = 0x3A, kPro3 = 0x3B;
constexpr uint8_t kReset = 0x7F, kConnect = 0x68, kDisconnect = 0x67, kReverse = 0x6C,
                  kUnreverse = 0x6D, kDialPrepare = 0x53;
constexpr char kDialRouting[] = "\x1B\x3B\x61\x5C\x53";
constexpr size_t kMaxNumber = 40;
// A pulse is the line dropped for a moment; longer, the line is released.
constexpr uint64_t kLongestPulse_us = 200'000;
// Pulses of one digit come about a tenth of a second apart.
constexpr uint64_t kDigitGap_us = 300'000;

bool dial_character(uint8_t byte) {
  return (byte >= '0' && byte <= '9') || byte == '*' || byte == '#';
}

}  // namespace

MinitelDevice::MinitelDevice(EventLoop& loop) : loop_(loop), call_(loop) {}

MinitelDevice::~MinitelDevice() {
  if (completion_timer_) loop_.cancel_timer(completion_timer_);
}

size_t MinitelDevice::read(uint8_t* buffer, size_t max) {
  return call_.read(buffer, max);
}

size_t MinitelDevice::write_room() {
  return call_.online() ? call_.write_room() : 1;
}

size_t MinitelDevice::write(const uint8_t* bytes, size_t count) {
  size_t taken = 0;
  for (; taken < count; ++taken) {
    // A connected call takes the bytes that are not for the Minitel.
    if (escape_.empty() && bytes[taken] != kEsc && call_.online()) {
      if (call_.write(bytes + taken, 1) == 0) break;
      continue;
    }
    byte_in(bytes[taken]);
  }
  return taken;
}

pc::ModemInputs MinitelDevice::modem_inputs() {
  return {.dcd = call_.online(), .cts = true, .dsr = true, .ri = false};
}

void MinitelDevice::byte_in(uint8_t byte) {
  if (escape_.empty()) {
    if (byte == kEsc) {
      escape_.push_back(static_cast<char>(byte));
      escape_length_ = 2;
    } else if (routing_ && dial_character(byte)) {
      if (routed_number_.size() < kMaxNumber) routed_number_ += static_cast<char>(byte);
    } else {
      show(byte);
    }
    return;
  }
  escape_.push_back(static_cast<char>(byte));
  if (escape_.size() == 2) {
    escape_length_ = byte == kPro1 ? 3 : byte == kPro2 ? 4 : byte == kPro3 ? 5 : 2;
  }
  if (escape_.size() < escape_length_) return;
  const std::string done = std::move(escape_);
  escape_.clear();
  if (done.size() == 2) {
    // A Videotex escape (a colour, a size): for the screen, or the call.
    for (char c : done) {
      const auto b = static_cast<uint8_t>(c);
      if (!call_.online() || call_.write(&b, 1) == 0) show(b);
    }
    return;
  }
  sequence(done);
}

void MinitelDevice::sequence(const std::string& bytes) {
  if (bytes == kDialRouting) {
    routing_ = true;
    routed_number_.clear();
    return;
  }
  if (bytes.size() != 3 || static_cast<uint8_t>(bytes[1]) != kPro1) return;
  switch (static_cast<uint8_t>(bytes[2])) {
    case kReset:
      reset();
      return;
    case kConnect:
      connect();
      return;
    case kDisconnect:
      disconnect();
      return;
    case kReverse:
      reversed_ = true;
      return;
    case kUnreverse:
      reversed_ = false;
      return;
    case kDialPrepare:
      routed_number_.clear();
      return;
    default:
      return;
  }
}

void MinitelDevice::reset() {
  ++resets_;
  call_.hang_up();
  reversed_ = routing_ = line_taken_ = call_placed_ = false;
  routed_number_.clear();
  pulse_number_.clear();
  pulses_ = 0;
  pulse_down_us_ = 0;
  if (completion_timer_) loop_.cancel_timer(completion_timer_);
  completion_timer_ = 0;
}

void MinitelDevice::connect() {
  if (routing_) {
    routing_ = false;
    line_taken_ = true;
    dial(routed_number_);
    return;
  }
  if (!line_taken_) {
    line_taken_ = true;  // off hook: pulses may follow
    pulses_ = 0;
    pulse_number_.clear();
    return;
  }
  if (pulse_down_us_ == 0) return;
  const uint64_t down = pulse_down_us_;
  pulse_down_us_ = 0;
  if (loop_.now_us() - down > kLongestPulse_us) {
    // The line was released meanwhile: a new call begins.
    pulses_ = 0;
    pulse_number_.clear();
    return;
  }
  if (pulses_ > 0 && down - last_pulse_us_ > kDigitGap_us) end_pulse_digit();
  ++pulses_;
  last_pulse_us_ = down;
  arm_completion();
}

void MinitelDevice::disconnect() {
  if (call_placed_) {
    call_.hang_up();
    call_placed_ = false;
    line_taken_ = false;
    return;
  }
  if (line_taken_) pulse_down_us_ = loop_.now_us();
}

void MinitelDevice::end_pulse_digit() {
  if (pulses_ == 0) return;
  if (pulse_number_.size() < kMaxNumber) {
    pulse_number_ += static_cast<char>(pulses_ >= 10 ? '0' : '0' + pulses_);
  }
  pulses_ = 0;
}

void MinitelDevice::arm_completion() {
  if (completion_timer_) loop_.cancel_timer(completion_timer_);
  completion_timer_ = loop_.add_timer_in(kNumberComplete_us, [this] {
    completion_timer_ = 0;
    if (pulse_down_us_ != 0) return;  // the line is down: no call
    end_pulse_digit();
    dial(pulse_number_);
  });
}

void MinitelDevice::dial(const std::string& number) {
  if (number.empty()) return;
  dialed_ = number;
  call_placed_ = true;
  call_.dial(number);
}

void MinitelDevice::show(uint8_t byte) {
  if (shown_.size() == kShownBytes) shown_.erase(0, kShownBytes / 2);
  shown_.push_back(static_cast<char>(byte));
}

}  // namespace host
