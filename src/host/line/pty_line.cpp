#include "host/line/pty_line.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/system_error_text.h"

namespace host {

PtyLine::~PtyLine() {
  if (recheck_timer_) loop_.cancel_timer(recheck_timer_);
  // Only a link that still names this line's slave is ours to remove.
  if (link_made_) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link_path_.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == slave_path_)
      ::unlink(link_path_.c_str());
  }
}

// The link is made under a temporary name beside it and renamed into
// place, so that the path never names a half-made or foreign file.
std::string PtyLine::make_link() {
  struct stat st;
  if (::lstat(link_path_.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
    return link_path_ + " existe déjà et n'est pas un lien";
  const std::string temp = link_path_ + ".zoka-" + std::to_string(::getpid());
  ::unlink(temp.c_str());
  if (::symlink(slave_path_.c_str(), temp.c_str()) != 0)
    return "lien " + link_path_ + " impossible : " + system_error_text(errno);
  if (::rename(temp.c_str(), link_path_.c_str()) != 0) {
    const std::string reason = system_error_text(errno);
    ::unlink(temp.c_str());
    return "lien " + link_path_ + " impossible : " + reason;
  }
  link_made_ = true;
  description_ += " (lien " + link_path_ + ")";
  return "";
}

std::string PtyLine::open() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return "pas de pseudo-terminal : " + system_error_text(errno);
  char name[128];
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
    const std::string reason = system_error_text(errno);
    ::close(master);
    return "pseudo-terminal inutilisable : " + reason;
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
  return link_path_.empty() ? "" : make_link();
}

void PtyLine::slave_gone() {
  if (!recheck_timer_) recheck_timer_ = loop_.add_timer_in(kRecheck_us, [this] { recheck(); });
}

bool PtyLine::slave_held() const {
  pollfd p{stream_.fd(), 0, 0};
  return poll(&p, 1, 0) >= 0 && (p.revents & POLLHUP) == 0;
}

void PtyLine::recheck() {
  recheck_timer_ = 0;
  if (slave_held()) {
    stream_.resume();  // someone has the slave open again
  } else {
    slave_gone();
  }
}

void PtyLine::look_for_slave() {
  if (stream_.is_open() && stream_.hung_up() && slave_held()) stream_.resume();
}

size_t PtyLine::write_room() {
  look_for_slave();
  return StreamLine::write_room();
}

size_t PtyLine::write(const uint8_t* bytes, size_t count) {
  look_for_slave();
  return StreamLine::write(bytes, count);
}

pc::ModemInputs PtyLine::modem_inputs() {
  const bool carrier = stream_carrier();
  return {.dcd = carrier, .cts = true, .dsr = carrier, .ri = false};
}

}  // namespace host
