// Opens a TCP connection without ever blocking the loop: numeric addresses
// are used at once, names are resolved on a helper thread (getaddrinfo has
// no non-blocking form) that reports through an eventfd, and the connect
// itself is non-blocking. The result always arrives from the loop.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/event_loop.h"
#include "host/net/net_address.h"

struct addrinfo;

namespace host {

enum class ConnectFailure { kNone, kRefused, kUnreachable, kNotFound, kOther };

struct ConnectResult {
  int fd = -1;  // the connected socket (the receiver owns it) when ok
  ConnectFailure failure = ConnectFailure::kNone;
  std::string message;  // "connexion refusée", "hôte inconnu"...
  bool ok() const { return fd >= 0; }
};

class TcpConnector {
 public:
  using Done = std::function<void(ConnectResult)>;
  explicit TcpConnector(EventLoop& loop) : loop_(loop) {}
  ~TcpConnector() { cancel(); }
  TcpConnector(const TcpConnector&) = delete;
  TcpConnector& operator=(const TcpConnector&) = delete;

  // Starts a new attempt (cancelling any other). `done` runs once, from the
  // loop, unless cancel() comes first; it must not destroy the connector.
  void start(const NetAddress& address, Done done);
  void cancel();
  bool busy() const { return static_cast<bool>(done_); }

 private:
  struct Lookup;
  void resolved(addrinfo* list, int gai_error);
  void try_next();
  void connect_event();
  void finish(ConnectResult result);
  void note_error(int error);

  EventLoop& loop_;
  Done done_;
  std::shared_ptr<Lookup> lookup_;
  EventLoop::Id lookup_watch_ = 0;
  EventLoop::Id timer_ = 0;
  std::vector<std::vector<char>> candidates_;  // sockaddr bytes, in order
  std::vector<int> families_;
  size_t next_ = 0;
  int socket_ = -1;
  EventLoop::Id socket_watch_ = 0;
  int best_error_ = 0;
};

}  // namespace host
