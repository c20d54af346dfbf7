// telnet:HOST:PORT and tcp:HOST:PORT: a connection made at start, with
// carrier while it lasts. telnet negotiates and escapes; tcp is raw bytes.
#pragma once
#include <functional>

#include "host/line/stream_line.h"
#include "host/net/net_address.h"
#include "host/net/tcp_connector.h"

namespace host {

class SocketLine : public StreamLine {
 public:
  SocketLine(EventLoop& loop, std::string description, bool telnet)
      : StreamLine(loop, std::move(description)), telnet_(telnet) {}

  // Connects, running the loop until the connection is up, refused, or
  // `timeout_us` has passed. Returns "" or the reason ("connexion refusée").
  std::string connect(const NetAddress& address, uint64_t timeout_us);
  // The same without waiting: `done` gets "" or the reason, and whether
  // nobody answered on that port, from the loop. A line with an opening of
  // its own (rlogin) sends it before `done` hears of the connection.
  using Connected = std::function<void(const std::string& reason, bool refused)>;
  virtual void start_connect(const NetAddress& address, Connected done);

  pc::ModemInputs modem_inputs() override;
  // DTR falling hangs up, as a modem set to drop the call on DTR does: the
  // connection closes and carrier goes.
  void set_modem_outputs(bool dtr, bool rts) override;

 private:
  bool telnet_;
  bool dtr_ = false;
  bool dtr_known_ = false;
  TelnetCodec codec_;
  TcpConnector connector_{loop_};
};

}  // namespace host
