/*
 * Turns a program's writes to two adjacent ports into a dialled number and hands it to the dial
 * callback. A control write opens or closes a dialling session, and line writes add digits only
 * inside one. A tone digit is read from the control value already stored, so control must be
 * written before the line. Pulses are only counted, and become a digit later.
 */
#include "pc/kxtel_device.h"

#include "pc/machine.h"

namespace pc {

namespace {

constexpr uint16_t kControlBelowUart = 16;
constexpr uint8_t kControlIdle = 0x10;
constexpr uint8_t kControlDialing = 0xB0;
constexpr uint8_t kControlWaitCarrier = 0xB1;
constexpr uint8_t kControlToneFirst = 0x91, kControlToneLast = 0x9A;
constexpr uint8_t kLineReleased = 0, kLineTaken = 3, kLineTone = 7, kLinePulse = 2;
// Pulses of one digit follow each other within a tenth of a second; the
// gap between digits is far longer.
constexpr uint64_t kDigitGap_us = 300'000;

}  // namespace

KxtelDevice::~KxtelDevice() {
  remove();
}

void KxtelDevice::install(uint16_t uart_base) {
  // Unmaps with the old base_, so it has to run before base_ changes.
  remove();
  base_ = static_cast<uint16_t>(uart_base - kControlBelowUart);
  io_map(base_, 2, this);
  installed_ = true;
}

void KxtelDevice::remove() {
  if (installed_) io_unmap(base_, 2, this);
  installed_ = false;
}

uint8_t KxtelDevice::io_read(uint16_t port) {
  if (port == base_) return control_;
  return carrier_ ? kLineCarrier : line_;
}

void KxtelDevice::io_write(uint16_t port, uint8_t value) {
  if (port == base_)
    write_control(value);
  else
    write_line(value);
}

void KxtelDevice::write_control(uint8_t value) {
  control_ = value;
  if (control_log_.size() == kMaxLoggedWrites) control_log_.erase(0, 1);
  control_log_ += static_cast<char>(value);
  switch (value) {
    case kControlDialing:
      dialing_ = true;
      number_.clear();
      pulses_ = 0;
      return;
    case kControlWaitCarrier:
      if (!dialing_) return;
      // No later pulse closes the last digit, so it is flushed before the number is handed over.
      end_pulse_digit();
      dialing_ = false;
      if (dial_) dial_(number_);
      return;
    case kControlIdle:
      dialing_ = false;
      if (release_) release_();
      return;
    default:
      return;
  }
}

void KxtelDevice::write_line(uint8_t value) {
  const uint8_t before = line_;
  line_ = value;
  if (value == kLineReleased && before != kLineReleased && carrier_ && release_) release_();
  if (!dialing_) return;
  if (value == kLineTone && before != kLineTone && control_ >= kControlToneFirst &&
      control_ <= kControlToneLast && number_.size() < kMaxNumber) {
    // 0x93 gives '3'; 0x9A gives 10, which is dialled as '0'.
    const int digit = control_ - 0x90;
    number_ += static_cast<char>(digit == 10 ? '0' : '0' + digit);
  }
  // Only a step from 3 to 2 counts, so writing 2 twice is one pulse.
  if (value == kLinePulse && before == kLineTaken) {
    const uint64_t now = now_us();
    // Three pulses, 400 ms of silence, then two more: the fourth pulse first stores '3' and starts
    // a new count.
    if (pulses_ > 0 && now - last_pulse_us_ > kDigitGap_us) end_pulse_digit();
    ++pulses_;
    last_pulse_us_ = now;
  }
}

void KxtelDevice::end_pulse_digit() {
  if (pulses_ == 0) return;
  if (number_.size() < kMaxNumber) {
    number_ += static_cast<char>(pulses_ >= 10 ? '0' : '0' + pulses_);
  }
  pulses_ = 0;
}

}  // namespace pc
