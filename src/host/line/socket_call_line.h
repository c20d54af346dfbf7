// tcp:HOST:PORT and rlogin:[USER@]HOST[:PORT] as the built-in modem dials
// them: the socket line behind the CallLine face, so that the modem places
// the call and hears how it went as it does for an ssh: or ws:// call.
#pragma once
#include <memory>

#include "host/line/call_line.h"
#include "host/line/socket_line.h"
#include "host/net/net_address.h"

namespace host {

class SocketCallLine final : public CallLine {
 public:
  SocketCallLine(EventLoop& loop, std::unique_ptr<SocketLine> line, NetAddress address)
      : CallLine(loop), line_(std::move(line)), address_(std::move(address)) {}

  void place_call(Done done) override;

  // The socket line keeps its own buffers and carrier: everything passes.
  size_t read(uint8_t* buffer, size_t max) override { return line_->read(buffer, max); }
  size_t write_room() override { return line_->write_room(); }
  size_t write(const uint8_t* bytes, size_t count) override { return line_->write(bytes, count); }
  pc::ModemInputs modem_inputs() override { return line_->modem_inputs(); }
  void set_modem_outputs(bool dtr, bool rts) override { line_->set_modem_outputs(dtr, rts); }
  void set_break(bool on) override { line_->set_break(on); }
  std::string describe() const override { return line_->describe(); }

 protected:
  void pump() override {}
  void hang_up() override {}
  void update_events() override {}

 private:
  std::unique_ptr<SocketLine> line_;
  NetAddress address_;
};

}  // namespace host
