// rlogin:[USER@]HOST[:PORT]: a connection to an rlogin server (port 513,
// RFC 1282), made at start or dialed through the built-in modem, as
// Synchronet and Mystic log a user in by it: the user names and the terminal type go out at
// connect, and once the server asks, the window (80 columns, the rows a server may use) is told and
// told again when it changes. Carrier while the connection lasts; DTR dropped ends it. No escape
// character: every key goes to the server.
#pragma once
#include <string>

#include "host/line/socket_line.h"
#include "host/net/rlogin_protocol.h"
#include "host/net/ssh_target.h"

namespace host {

class RloginLine final : public SocketLine {
 public:
  RloginLine(EventLoop& loop, SshTarget target);
  ~RloginLine() override;

  // Connects and sends the opening, running the loop until the connection
  // is up, refused, or `timeout_us` has passed. "" or the reason.
  std::string connect(uint64_t timeout_us);
  // The same without waiting (SocketLine::start_connect), to the target's
  // address whatever `address` says.
  void start_connect(const NetAddress& address, Connected done) override;
  const SshTarget& target() const { return target_; }

  size_t read(uint8_t* buffer, size_t max) override;

  // The terminal speed told in the opening.
  static constexpr uint32_t kTerminalSpeed = 38400;

 private:
  void send_opening();
  void on_urgent(short revents);
  void stop_watching();

  SshTarget target_;
  RloginReceiver receiver_;
  EventLoop::Id urgent_watch_ = 0;
  EventLoop::Id window_hook_ = 0;
  bool window_asked_ = false;
  int told_rows_ = 0;
};

// The local user's login name, for the opening and for a target without
// one.
std::string local_login_name();

}  // namespace host
