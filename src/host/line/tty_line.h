// A real serial device (/dev/ttyS0, tty:/dev/ttyUSB0): raw termios, speed
// and format from the UART's divisor and line control, DTR and RTS from
// its modem control register, DCD/CTS/DSR/RI read back (at most every few
// milliseconds), break on the line control's break bit. Parity and
// framing errors, breaks and overruns the device reports reach the UART
// with the bytes they came with.
#pragma once
#include <string>

#include "host/line/marked_errors.h"
#include "host/line/stream_line.h"

namespace host {

class TtyLine final : public StreamLine {
 public:
  TtyLine(EventLoop& loop, std::string path) : StreamLine(loop, path), path_(std::move(path)) {}

  // Opens the device exclusively. Returns "" or the reason.
  std::string open();

  size_t read(uint8_t* buffer, size_t max) override;
  uint8_t last_byte_errors() override { return last_errors_; }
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
  uint8_t conditions_of(MarkedErrorDecoder::Mark mark);
  bool overrun_since_last_look();

  std::string path_;
  int outputs_ = -1;  // TIOCM bits last set; -1 before the first call
  pc::ModemInputs inputs_{};
  uint64_t inputs_read_us_ = 0;
  bool inputs_known_ = false;
  bool break_on_ = false;
  std::string format_error_;

  MarkedErrorDecoder decoder_;
  uint8_t carried_ = 0;  // the second byte of a lone FF that did not fit
  bool has_carried_ = false;
  uint8_t last_errors_ = 0;
  bool parity_on_ = false;
  // The driver's error counts when last looked at (not every device has them).
  struct Counts {
    int frame = 0, parity = 0, brk = 0, overrun = 0;
  } counts_;
  bool counts_known_ = false;
  uint64_t counts_read_us_ = 0;
};

}  // namespace host
