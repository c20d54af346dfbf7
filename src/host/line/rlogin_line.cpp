#include "host/line/rlogin_line.h"

#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "pc/host_window.h"

namespace host {

std::string local_login_name() {
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name) return entry->pw_name;
  const char* user = std::getenv("USER");
  return user ? user : "";
}

RloginLine::RloginLine(EventLoop& loop, SshTarget target)
    : SocketLine(loop, "rlogin:" + describe_ssh_target(target), false),
      target_(std::move(target)) {}

RloginLine::~RloginLine() {
  stop_watching();
}

std::string RloginLine::connect(uint64_t timeout_us) {
  return SocketLine::connect(target_.address, timeout_us);
}

void RloginLine::start_connect(const NetAddress&, Connected done) {
  SocketLine::start_connect(
      target_.address, [this, done = std::move(done)](const std::string& reason, bool refused) {
        if (reason.empty()) send_opening();
        done(reason, refused);
      });
}

void RloginLine::send_opening() {
  const std::string local = local_login_name();
  // The opening goes out at once: before the emulation is chosen, the
  // settings' usual one.
  const char* type = pc::server_terminal_type();
  std::string terminal = type ? type : "ANSI";
  for (char& c : terminal) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  stream_.write_raw(
      rlogin_opening(local, target_.user.empty() ? local : target_.user, terminal, kTerminalSpeed));
  // The server's requests come as urgent data, beside the stream.
  urgent_watch_ =
      loop_.watch_fd(stream_.fd(), POLLPRI, [this](short revents) { on_urgent(revents); });
  window_hook_ = loop_.add_pre_poll_hook([this](uint64_t) {
    // DTR dropped closed the stream: its descriptor is no longer watched.
    if (!stream_.is_open()) {
      stop_watching();
      return kNoDeadline;
    }
    const int rows = pc::server_rows();
    if (window_asked_ && rows != told_rows_ && stream_.is_open() && !stream_.hung_up() &&
        stream_.write_raw(rlogin_window_size(rows, pc::kServerColumns)))
      told_rows_ = rows;
    return kNoDeadline;
  });
}

void RloginLine::on_urgent(short revents) {
  if (revents & POLLPRI) {
    uint8_t control = 0;
    const ssize_t n = recv(stream_.fd(), &control, 1, MSG_OOB);
    if (n == 1 && (control & kRloginWindowRequest)) {
      window_asked_ = true;
      told_rows_ = 0;  // told at the next turn, even if it did not change
    } else if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      stop_watching();
      return;
    }
  }
  // The stream sees the end of the connection; this watch must not spin on it.
  if (revents & (POLLHUP | POLLERR | POLLNVAL)) stop_watching();
}

void RloginLine::stop_watching() {
  if (urgent_watch_) loop_.unwatch(urgent_watch_);
  if (window_hook_) loop_.remove_pre_poll_hook(window_hook_);
  urgent_watch_ = window_hook_ = 0;
}

size_t RloginLine::read(uint8_t* buffer, size_t max) {
  size_t n = StreamLine::read(buffer, max);
  if (!receiver_.accepted() && n > 0) n = receiver_.take(buffer, n);
  return n;
}

}  // namespace host
