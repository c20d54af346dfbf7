#include "host/line/tty_line.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/line/tty_termios.h"
#include "host/system_error_text.h"

namespace host {

std::string TtyLine::open() {
  const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return system_error_text(errno);
  if (!isatty(fd)) {
    ::close(fd);
    return "ce n'est pas un port série";
  }
  // Another program on the same line would steal bytes from both.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return "déjà pris par un autre programme";
  }
  std::string error = make_tty_raw(fd);
  if (error.empty()) error = apply_tty_format(fd, pc::LineFormat{});
  if (!error.empty()) {
    ::close(fd);
    return error;
  }
  stream_.open(fd);
  return "";
}

size_t TtyLine::read(uint8_t* buffer, size_t max) {
  last_errors_ = 0;
  size_t n = 0;
  while (n < max) {
    if (has_carried_) {
      buffer[n++] = carried_;
      has_carried_ = false;
      continue;
    }
    uint8_t byte;
    if (stream_.read(&byte, 1) == 0) break;
    const MarkedErrorDecoder::Output out = decoder_.feed(byte);
    for (uint8_t i = 0; i < out.count; ++i) {
      if (n < max) {
        buffer[n++] = out.bytes[i];
      } else {
        carried_ = out.bytes[i];
        has_carried_ = true;
      }
    }
    if (out.mark != MarkedErrorDecoder::Mark::kNone) {
      last_errors_ = conditions_of(out.mark);
      break;
    }
  }
  if (n > 0 && overrun_since_last_look()) last_errors_ |= pc::kLineOverrun;
  return n;
}

namespace {

bool read_counts(int fd, serial_icounter_struct& counts) {
  return ioctl(fd, TIOCGICOUNT, &counts) == 0;
}

}  // namespace

// The kernel marks parity and framing errors alike, and a break like a
// NUL with an error: the driver's counts tell them apart where it keeps
// them; elsewhere the line's format decides.
uint8_t TtyLine::conditions_of(MarkedErrorDecoder::Mark mark) {
  serial_icounter_struct now{};
  uint8_t conditions = 0;
  if (read_counts(stream_.fd(), now)) {
    if (counts_known_) {
      if (now.brk != counts_.brk) conditions |= pc::kLineBreak;
      if (now.frame != counts_.frame) conditions |= pc::kLineFramingError;
      if (now.parity != counts_.parity) conditions |= pc::kLineParityError;
    }
    const int overruns = counts_known_ ? counts_.overrun : now.overrun + now.buf_overrun;
    counts_ = {now.frame, now.parity, now.brk, overruns};
    counts_known_ = true;
  }
  if (conditions == 0) {
    if (mark == MarkedErrorDecoder::Mark::kBreak) {
      conditions = pc::kLineBreak;
    } else {
      conditions = parity_on_ ? pc::kLineParityError : pc::kLineFramingError;
    }
  }
  return conditions;
}

// Overruns are not marked in the byte stream: the driver's count is looked
// at, at most every few milliseconds.
bool TtyLine::overrun_since_last_look() {
  const uint64_t now_us = loop_.now_us();
  if (counts_known_ && now_us - counts_read_us_ < kModemPoll_us) return false;
  counts_read_us_ = now_us;
  serial_icounter_struct now{};
  if (!read_counts(stream_.fd(), now)) return false;
  const int overruns = now.overrun + now.buf_overrun;
  const bool grew = counts_known_ && overruns != counts_.overrun;
  if (!counts_known_) counts_ = {now.frame, now.parity, now.brk, overruns};
  counts_.overrun = overruns;
  counts_known_ = true;
  return grew;
}

// A real line does flow control in the wire itself: the device keeps being
// read while RTS is off, so that bytes already on their way are not lost.
void TtyLine::set_modem_outputs(bool dtr, bool rts) {
  if (!stream_.is_open()) return;
  const int wanted = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
  for (int bit : {TIOCM_DTR, TIOCM_RTS}) {
    if (outputs_ < 0 || (outputs_ & bit) != (wanted & bit)) set_line(bit, (wanted & bit) != 0);
  }
  outputs_ = wanted;
}

void TtyLine::set_line(int bit, bool on) {
  ioctl(stream_.fd(), on ? TIOCMBIS : TIOCMBIC, &bit);
}

void TtyLine::set_format(const pc::LineFormat& format) {
  parity_on_ = format.parity != 0;
  if (stream_.is_open()) format_error_ = apply_tty_format(stream_.fd(), format);
}

void TtyLine::set_break(bool on) {
  if (!stream_.is_open() || on == break_on_) return;
  break_on_ = on;
  ioctl(stream_.fd(), on ? TIOCSBRK : TIOCCBRK);
}

pc::ModemInputs TtyLine::modem_inputs() {
  if (!stream_.is_open() || stream_.hung_up()) return {};
  const uint64_t now = loop_.now_us();
  if (inputs_known_ && now - inputs_read_us_ < kModemPoll_us) return inputs_;
  int bits = 0;
  if (ioctl(stream_.fd(), TIOCMGET, &bits) == 0) {
    inputs_ = {.dcd = (bits & TIOCM_CAR) != 0,
               .cts = (bits & TIOCM_CTS) != 0,
               .dsr = (bits & TIOCM_DSR) != 0,
               .ri = (bits & TIOCM_RNG) != 0};
  } else {
    // No modem lines (a pty, a three-wire adapter): as a null-modem cable
    // with the lines looped back.
    inputs_ = {.dcd = true, .cts = true, .dsr = true, .ri = false};
  }
  inputs_known_ = true;
  inputs_read_us_ = now;
  return inputs_;
}

}  // namespace host
