#include "host/net/tcp_connector.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "host/system_error_text.h"

namespace host {

// Shared between the loop and the resolver thread; whoever is last frees it.
struct TcpConnector::Lookup {
  std::mutex mutex;
  bool cancelled = false;
  addrinfo* result = nullptr;
  int gai_error = 0;
  int event_fd = -1;
  ~Lookup() {
    if (result) freeaddrinfo(result);
    if (event_fd >= 0) close(event_fd);
  }
};

namespace {

addrinfo stream_hints(int flags) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags | AI_NUMERICSERV;
  return hints;
}

}  // namespace

void TcpConnector::start(const NetAddress& address, Done done) {
  cancel();
  done_ = std::move(done);
  best_error_ = 0;
  const std::string port = std::to_string(address.port);
  addrinfo hints = stream_hints(AI_NUMERICHOST);
  addrinfo* list = nullptr;
  if (getaddrinfo(address.host.c_str(), port.c_str(), &hints, &list) == 0) {
    // A numeric address: nothing to look up. Reported from the loop all the
    // same, so that callers see one order of events.
    resolved(list, 0);
    return;
  }
  auto lookup = std::make_shared<Lookup>();
  lookup->event_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (lookup->event_fd < 0) {
    timer_ = loop_.add_timer(loop_.now_us(), [this] {
      finish({-1, ConnectFailure::kOther, "la recherche du nom ne peut pas démarrer"});
    });
    return;
  }
  lookup_ = lookup;
  lookup_watch_ = loop_.watch_fd(lookup->event_fd, POLLIN, [this](short) {
    loop_.unwatch(lookup_watch_);
    auto done_lookup = std::move(lookup_);
    std::lock_guard lock(done_lookup->mutex);
    addrinfo* result = std::exchange(done_lookup->result, nullptr);
    resolved(result, done_lookup->gai_error);
  });
  std::thread([lookup, host = address.host, port] {
    addrinfo hints = stream_hints(AI_ADDRCONFIG);
    addrinfo* result = nullptr;
    const int error = getaddrinfo(host.c_str(), port.c_str(), &hints, &result);
    std::lock_guard lock(lookup->mutex);
    lookup->result = result;
    lookup->gai_error = error;
    if (!lookup->cancelled) {
      const uint64_t one = 1;
      [[maybe_unused]] ssize_t n = write(lookup->event_fd, &one, sizeof one);
    }
  }).detach();
}

void TcpConnector::resolved(addrinfo* list, int gai_error) {
  candidates_.clear();
  families_.clear();
  next_ = 0;
  for (addrinfo* entry = list; entry; entry = entry->ai_next) {
    const char* bytes = reinterpret_cast<const char*>(entry->ai_addr);
    candidates_.emplace_back(bytes, bytes + entry->ai_addrlen);
    families_.push_back(entry->ai_family);
  }
  if (list) freeaddrinfo(list);
  if (candidates_.empty()) {
    const bool not_found = gai_error == EAI_NONAME || gai_error == EAI_NODATA ||
                           gai_error == EAI_FAIL || gai_error == 0;
    std::string text = not_found ? "hôte inconnu"
                                 : "recherche du nom en échec (" + std::to_string(gai_error) + ")";
    timer_ = loop_.add_timer(loop_.now_us(), [this, not_found, text] {
      finish({-1, not_found ? ConnectFailure::kNotFound : ConnectFailure::kOther, text});
    });
    return;
  }
  // Deferred to the loop: try_next may finish at once (refused on loopback).
  timer_ = loop_.add_timer(loop_.now_us(), [this] { try_next(); });
}

void TcpConnector::note_error(int error) {
  // The most telling failure wins: a refusal says that the host is there.
  if (best_error_ == 0 || error == ECONNREFUSED) best_error_ = error;
}

void TcpConnector::try_next() {
  timer_ = 0;
  while (next_ < candidates_.size()) {
    const auto& address = candidates_[next_];
    const int family = families_[next_++];
    const int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      note_error(errno);
      continue;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // keys go out at once
    if (connect(fd, reinterpret_cast<const sockaddr*>(address.data()),
                static_cast<socklen_t>(address.size())) == 0) {
      return finish({fd, ConnectFailure::kNone, ""});
    }
    if (errno == EINPROGRESS) {
      socket_ = fd;
      socket_watch_ = loop_.watch_fd(fd, POLLOUT, [this](short) { connect_event(); });
      return;
    }
    note_error(errno);
    close(fd);
  }
  const int error = best_error_ ? best_error_ : ECONNREFUSED;
  ConnectFailure failure = ConnectFailure::kOther;
  if (error == ECONNREFUSED) failure = ConnectFailure::kRefused;
  if (error == ENETUNREACH || error == EHOSTUNREACH || error == ETIMEDOUT) {
    failure = ConnectFailure::kUnreachable;
  }
  finish({-1, failure, system_error_text(error)});
}

void TcpConnector::connect_event() {
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  loop_.unwatch(socket_watch_);
  const int fd = std::exchange(socket_, -1);
  if (error == 0) return finish({fd, ConnectFailure::kNone, ""});
  if (error == EINPROGRESS) {  // not decided yet after all
    socket_ = fd;
    socket_watch_ = loop_.watch_fd(fd, POLLOUT, [this](short) { connect_event(); });
    return;
  }
  note_error(error);
  close(fd);
  try_next();
}

void TcpConnector::finish(ConnectResult result) {
  timer_ = 0;
  Done done = std::move(done_);
  done_ = nullptr;
  candidates_.clear();
  families_.clear();
  if (done) {
    done(std::move(result));
  } else if (result.fd >= 0) {
    close(result.fd);
  }
}

void TcpConnector::cancel() {
  if (timer_) loop_.cancel_timer(timer_);
  timer_ = 0;
  if (lookup_) {
    loop_.unwatch(lookup_watch_);
    const auto lookup = std::move(lookup_);  // outlives the lock below
    std::lock_guard lock(lookup->mutex);
    lookup->cancelled = true;
  }
  if (socket_ >= 0) {
    loop_.unwatch(socket_watch_);
    close(socket_);
    socket_ = -1;
  }
  candidates_.clear();
  families_.clear();
  done_ = nullptr;
}

}  // namespace host
