#include "host/line/tty_line.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/line/tty_termios.h"

namespace host {

std::string TtyLine::open() {
  const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  if (!isatty(fd)) {
    ::close(fd);
    return "not a serial device";
  }
  // Another program on the same line would steal bytes from both.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return "in use by another program";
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
