// A small rlogin server (RFC 1282) on the loopback interface, written for
// the rlogin: line tests: it reads the client's opening (the user names and
// the terminal), accepts it with a NUL, sends a greeting naming the user,
// asks the window size with an urgent 80h, records every window size the
// client tells, and echoes the data; "bye\r" ends the connection from the
// server's side, as a board's log-off does. One client at a time, on a
// thread of its own; waits are in real time.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zoka_test {

class RloginServer {
 public:
  RloginServer();
  ~RloginServer();
  RloginServer(const RloginServer&) = delete;
  RloginServer& operator=(const RloginServer&) = delete;

  uint16_t port() const { return port_; }
  // Typed by the client, ends its connection (echoed first).
  static constexpr std::string_view kLogOff = "bye\r";

  struct Opening {
    std::string local_user, remote_user, terminal;
  };
  struct Window {
    int rows, columns;
  };
  // Empty names until a client sent its opening.
  Opening opening() const;
  std::vector<Window> windows() const;
  std::string received() const;  // data after the opening, window messages left out

  bool wait_for(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  void run();
  void serve(int fd);
  bool take(const std::string& bytes, int fd);

  int listen_fd_ = -1;
  int wake_pipe_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  Opening opening_;
  std::vector<Window> windows_;
  std::string received_;
  std::string pending_;  // stream bytes not yet understood
  int fields_ = 0;       // opening fields read
};

}  // namespace zoka_test
