// listen:PORT and listen:ADDR:PORT: the line answers calls instead of
// placing them. A TCP server (on 127.0.0.1 unless an address is given)
// takes one caller at a time, carrier while that caller is connected, raw
// bytes both ways, so that two copies of the program can call each other
// (one on listen:, the other on tcp:). Callers are answered only while DTR
// is up; a DTR drop hangs the caller up, as a modem set to do so does. A
// second caller while one is connected is closed at once.
#pragma once
#include <optional>
#include <string>

#include "host/line/stream_line.h"
#include "host/net/net_address.h"

namespace host {

// "4000" (loopback), "0.0.0.0:4000", "[::1]:4000"; port 0 takes a free
// one. nullopt when it is none of these.
std::optional<NetAddress> parse_listen_address(std::string_view text);

class ListenLine final : public StreamLine {
 public:
  ListenLine(EventLoop& loop, NetAddress address);
  ~ListenLine() override;

  // Binds and listens. Returns "" or the reason ("address already in use").
  std::string open();
  // The port listened on (the one the kernel chose for port 0).
  uint16_t port() const { return bound_port_; }

  pc::ModemInputs modem_inputs() override;
  void set_modem_outputs(bool dtr, bool rts) override;
  std::string describe() const override;

 private:
  void accept_callers();
  void update_listening();
  bool caller_present() const;

  NetAddress address_;
  int listen_fd_ = -1;
  EventLoop::Id listen_watch_ = 0;
  uint16_t bound_port_ = 0;
  bool dtr_ = false;
};

}  // namespace host
