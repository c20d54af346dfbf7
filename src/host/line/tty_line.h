// A real serial device (/dev/ttyS0, tty:/dev/ttyUSB0): raw termios, speed
// and format from the UART's divisor and line control, DTR and RTS from
// its modem control register, DCD/CTS/DSR/RI read back (at most every few
// milliseconds), break on the line control's break bit.
#pragma once
#include <string>

#include "host/line/stream_line.h"

namespace host {

class TtyLine final : public StreamLine {
 public:
  TtyLine(EventLoop& loop, std::string path) : StreamLine(loop, path), path_(std::move(path)) {}

  // Opens the device exclusively. Returns "" or the reason.
  std::string open();

  void set_modem_outputs(bool dtr, bool rts) override;
  void set_format(const pc::LineFormat& format) override;
  void set_break(bool on) override;
  pc::ModemInputs modem_inputs() override;

  // How old the read-back modem lines may be.
  static constexpr uint64_t kModemPoll_us = 5'000;
  // Why the last format change failed ("" when it did not).
  const std::string& format_error() const { return format_error_; }

 private:
  void set_line(int bit, bool on);

  std::string path_;
  int outputs_ = -1;  // TIOCM bits last set; -1 before the first call
  pc::ModemInputs inputs_{};
  uint64_t inputs_read_us_ = 0;
  bool inputs_known_ = false;
  bool break_on_ = false;
  std::string format_error_;
};

}  // namespace host
