// minitel: a Minitel on its peripheral socket, used as the modem. It acts
// on the protocol sequences a program sends it (ESC 9 x, ESC ; x y z):
// reset, connect and disconnect (the line taken and released), reverse and
// unreverse of the V23 channel, the dial routing followed by the number
// for its own dialer; while the line is taken, disconnect-connect pairs
// are dial pulses, counted into digits. The number is carried over the
// phonebook like the built-in modem's; DCD is up while the call is. What
// else the program sends is Videotex for the Minitel's screen, kept (the
// last kShownBytes) for whoever looks.
#pragma once
#include <string>

#include "host/event_loop.h"
#include "host/modem/phone_call.h"
#include "pc/line_backend.h"

namespace host {

class MinitelDevice final : public pc::LineBackend {
 public:
  explicit MinitelDevice(EventLoop& loop);
  ~MinitelDevice() override;

  size_t read(uint8_t* buffer, size_t max) override;
  size_t write_room() override;
  size_t write(const uint8_t* bytes, size_t count) override;
  pc::ModemInputs modem_inputs() override;
  void set_modem_outputs(bool, bool rts) override { call_.set_rts(rts); }
  void set_format(const pc::LineFormat& format) override { call_.set_format(format); }
  void set_break(bool) override {}
  std::string describe() const override { return "minitel"; }
  std::string call_failure() const override { return call_.failure(); }

  bool reversed() const { return reversed_; }
  bool line_taken() const { return line_taken_; }
  // The number last dialed, by pulses or by the Minitel's dialer.
  const std::string& dialed() const { return dialed_; }
  const std::string& shown() const { return shown_; }
  int resets() const { return resets_; }

  static constexpr size_t kShownBytes = 4096;
  // No pulse for this long after the last digit: the number is complete.
  static constexpr uint64_t kNumberComplete_us = 4'000'000;

 private:
  void byte_in(uint8_t byte);
  void sequence(const std::string& bytes);
  void connect();
  void disconnect();
  void reset();
  void dial(const std::string& number);
  void end_pulse_digit();
  void show(uint8_t byte);
  void arm_completion();

  EventLoop& loop_;
  PhoneCall call_;
  std::string escape_;  // a protocol sequence being received
  size_t escape_length_ = 0;
  bool reversed_ = false;
  bool line_taken_ = false;
  bool call_placed_ = false;
  bool routing_ = false;  // the dial routing came: digits are the number
  std::string routed_number_;
  // Pulse dialing: the line was dropped at this time (0: it is held).
  uint64_t pulse_down_us_ = 0;
  uint64_t last_pulse_us_ = 0;
  int pulses_ = 0;
  std::string pulse_number_;
  EventLoop::Id completion_timer_ = 0;
  std::string dialed_;
  std::string shown_;
  int resets_ = 0;
};

}  // namespace host
