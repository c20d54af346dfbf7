#include "host/line/pty_line.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

PtyLine::~PtyLine() {
  if (recheck_timer_) loop_.cancel_timer(recheck_timer_);
}

std::string PtyLine::open() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return std::string("cannot open a pty: ") + std::strerror(errno);
  char name[128];
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
    const std::string reason = std::strerror(errno);
    ::close(master);
    return "cannot set up the pty: " + reason;
  }
  slave_path_ = name;
  description_ = "pty " + slave_path_;
  // Opened once by us to make it raw (the settings stay with the pty) and
  // closed again, which leaves the master in its hung-up state until a
  // real user opens it.
  const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave >= 0) {
    termios settings{};
    if (tcgetattr(slave, &settings) == 0) {
      cfmakeraw(&settings);
      tcsetattr(slave, TCSANOW, &settings);
    }
    ::close(slave);
  }
  stream_.open(master);
  stream_.on_hangup([this] { slave_gone(); });
  return "";
}

void PtyLine::slave_gone() {
  if (!recheck_timer_) recheck_timer_ = loop_.add_timer_in(kRecheck_us, [this] { recheck(); });
}

void PtyLine::recheck() {
  recheck_timer_ = 0;
  pollfd p{stream_.fd(), 0, 0};
  if (poll(&p, 1, 0) >= 0 && (p.revents & POLLHUP) == 0) {
    stream_.resume();  // someone has the slave open again
  } else {
    slave_gone();
  }
}

pc::ModemInputs PtyLine::modem_inputs() {
  const bool carrier = stream_carrier();
  return {.dcd = carrier, .cts = true, .dsr = carrier, .ri = false};
}

}  // namespace host
