#include "support/stream_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace zoka_test {

StreamPeer::StreamPeer() {
  listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  if (listen_fd_ >= 0 && bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      listen(listen_fd_, 1) == 0 &&
      getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
    port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { run(); });
}

StreamPeer::~StreamPeer() {
  stopping_ = true;
  thread_.join();
  if (listen_fd_ >= 0) close(listen_fd_);
}

std::string StreamPeer::address() const {
  return "127.0.0.1:" + std::to_string(port_);
}

void StreamPeer::send(std::string stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  stream_ = std::move(stream);
  stream_given_ = true;
}

bool StreamPeer::all_sent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stream_given_ && sent_ == stream_.size();
}

std::string StreamPeer::received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

void StreamPeer::run() {
  constexpr int kPollMs = 20;  // how soon a stop or a new stream is seen
  int client = -1;
  while (!stopping_ && client < 0) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (poll(&p, 1, kPollMs) > 0) client = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK);
  }
  while (!stopping_ && client >= 0) {
    bool to_send = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      to_send = stream_given_ && sent_ < stream_.size();
    }
    pollfd p{client, static_cast<short>(POLLIN | (to_send ? POLLOUT : 0)), 0};
    if (poll(&p, 1, kPollMs) <= 0) continue;
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[4096];
      const ssize_t n = read(client, buffer, sizeof buffer);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
      if (n > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.append(buffer, static_cast<size_t>(n));
      }
    }
    if (p.revents & POLLOUT) {
      std::lock_guard<std::mutex> lock(mutex_);
      const ssize_t n =
          ::send(client, stream_.data() + sent_, stream_.size() - sent_, MSG_NOSIGNAL);
      if (n > 0) sent_ += static_cast<size_t>(n);
    }
  }
  if (client >= 0) close(client);
}

}  // namespace zoka_test
