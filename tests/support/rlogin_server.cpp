#include "support/rlogin_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/telnet_server.h"

namespace zoka_test {

namespace {

void write_all(int fd, const std::string& bytes, int flags = 0) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | flags);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

constexpr char kWindowMagic[] = "\xff\xffss";
constexpr size_t kWindowMessage = 12;

}  // namespace

RloginServer::RloginServer() {
  listen_fd_ = listen_loopback(&port_);
  if (pipe2(wake_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe_[0] = wake_pipe_[1] = -1;
  thread_ = std::thread([this] { run(); });
}

RloginServer::~RloginServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  [[maybe_unused]] ssize_t n = write(wake_pipe_[1], "q", 1);
  thread_.join();
  if (listen_fd_ >= 0) close(listen_fd_);
  close(wake_pipe_[0]);
  close(wake_pipe_[1]);
}

RloginServer::Opening RloginServer::opening() const {
  std::lock_guard lock(mutex_);
  return opening_;
}

std::vector<RloginServer::Window> RloginServer::windows() const {
  std::lock_guard lock(mutex_);
  return windows_;
}

std::string RloginServer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

bool RloginServer::wait_for(const std::function<bool()>& condition,
                            std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(mutex_);
  for (;;) {
    lock.unlock();
    if (condition()) return true;
    lock.lock();
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
      lock.unlock();
      return condition();
    }
  }
}

void RloginServer::run() {
  for (;;) {
    pollfd fds[2] = {{wake_pipe_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents) return;
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) serve(fd);
    close(fd);
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
  }
}

void RloginServer::serve(int fd) {
  {
    std::lock_guard lock(mutex_);
    opening_ = {};
    pending_.clear();
    fields_ = 0;
  }
  char buffer[4096];
  for (;;) {
    pollfd fds[2] = {{wake_pipe_[0], POLLIN, 0}, {fd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents) return;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    if (!take(std::string(buffer, static_cast<size_t>(n)), fd)) return;
  }
}

// Called on the server thread only. false: the client logged off.
bool RloginServer::take(const std::string& bytes, int fd) {
  std::unique_lock lock(mutex_);
  pending_ += bytes;
  // The opening: an empty field, then the three strings.
  while (fields_ < 4) {
    const size_t end = pending_.find('\0');
    if (end == std::string::npos) return true;
    const std::string field = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    std::string* fields[] = {nullptr, &opening_.local_user, &opening_.remote_user,
                             &opening_.terminal};
    if (fields[fields_]) *fields[fields_] = field;
    if (++fields_ == 4) {
      const std::string user = opening_.remote_user;
      changed_.notify_all();
      lock.unlock();
      write_all(fd, std::string(1, '\0') + "Bonjour " + user + "\r\n");
      write_all(fd, "\x80", MSG_OOB);
      lock.lock();
    }
  }
  std::string echo;
  while (!pending_.empty()) {
    const size_t magic = pending_.find(kWindowMagic, 0, 4);
    if (magic == 0) {
      if (pending_.size() < kWindowMessage) break;
      const auto at = [&](size_t i) { return static_cast<uint8_t>(pending_[i]); };
      windows_.push_back({at(4) << 8 | at(5), at(6) << 8 | at(7)});
      pending_.erase(0, kWindowMessage);
      continue;
    }
    // Up to a possible start of a window message, which may be cut.
    size_t take = magic == std::string::npos ? pending_.size() : magic;
    if (magic == std::string::npos && pending_.back() == '\xff') take = pending_.size() - 1;
    if (take == 0) break;
    received_ += pending_.substr(0, take);
    echo += pending_.substr(0, take);
    pending_.erase(0, take);
  }
  const bool logged_off = !echo.empty() && received_.ends_with(kLogOff);
  changed_.notify_all();
  lock.unlock();
  if (!echo.empty()) write_all(fd, echo);
  return !logged_off;
}

}  // namespace zoka_test
