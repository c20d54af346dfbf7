// The wire side of an emulated UART: a serial device, a built-in modem, a
// TCP connection, a pty, a child process... One narrow interface; the UART
// model pulls received bytes and pushes bytes to send at service points.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/charsets.h"

namespace pc {

struct LineFormat {
  uint32_t baud = 1200;   // from the divisor (uart_baud_of_divisor)
  uint8_t data_bits = 8;  // 5..8
  uint8_t parity = 0;     // 0 none, 1 odd, 2 even, 3 mark, 4 space
  uint8_t stop_bits = 1;  // 1..2
};

struct ModemInputs {
  bool dcd = false;
  bool cts = false;
  bool dsr = false;
  bool ri = false;
};

// Conditions a received byte can come with, as the line status register's
// bits 1-4 show them.
constexpr uint8_t kLineOverrun = 0x02;
constexpr uint8_t kLineParityError = 0x04;
constexpr uint8_t kLineFramingError = 0x08;
constexpr uint8_t kLineBreak = 0x10;  // the byte is the 00h a break leaves

class LineBackend {
 public:
  virtual ~LineBackend() = default;

  // Received bytes that are already there; never blocks. Returns the count.
  virtual size_t read(uint8_t* buffer, size_t max) = 0;
  // The kLine* conditions of the last byte the latest read() gave. A
  // backend that has any ends each read() at the byte that carries them.
  virtual uint8_t last_byte_errors() { return 0; }
  // Bytes the backend can accept now without blocking.
  virtual size_t write_room() = 0;
  // Queues up to `count` bytes for sending; returns how many were taken.
  virtual size_t write(const uint8_t* bytes, size_t count) = 0;

  virtual ModemInputs modem_inputs() = 0;
  virtual void set_modem_outputs(bool dtr, bool rts) = 0;
  virtual void set_format(const LineFormat& format) = 0;
  virtual void set_break(bool on) = 0;

  // Why the last call this line placed failed ("127.0.0.1:23: connection
  // refused"), for a modem that answered NO CARRIER, NO ANSWER or BUSY to a
  // dial; empty when the call did not fail or the line places no calls.
  virtual std::string call_failure() const { return {}; }

  // A line that places its own call (tcp:, telnet:, ssh:, ws:// opened at
  // start) says so, and call_again() calls the same line again once the
  // call has ended; the outcome comes as text on the line, as a modem's
  // result words do.
  virtual bool calls_again() const { return false; }
  virtual void call_again() {}

  // Where another program attaches to this line (a pseudo-terminal's
  // slave) and the link the user asked for to it; empty when there is none.
  virtual std::string attach_path() const { return {}; }
  virtual std::string attach_link() const { return {}; }

  // One line for messages: "telnet:bbs.example.org:23", "/dev/ttyUSB0"...
  virtual std::string describe() const = 0;

  // The character set of the text the line carries now (a modem: that of
  // the call); the text emulators show it in CP437 and type in it.
  virtual LineCharset text_charset() const { return text_charset_; }
  void set_text_charset(LineCharset charset) { text_charset_ = charset; }
  // The emulation the call asks for (a phonebook entry's): 0 TTY, 1 ANSI,
  // 2 Videotex, 3 QNX; -1 for none. Taken when carrier comes.
  virtual int call_emulation() const { return -1; }

 protected:
  LineCharset text_charset_ = LineCharset::kCp437;
};

}  // namespace pc
