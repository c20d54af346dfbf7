// Common ground of the backends whose wire is one descriptor (telnet and
// TCP sockets, ptys, child processes, serial devices): bytes go through an
// FdStream, and RTS off stops reading and delivering, so that the peer is
// held back by the kernel's flow control instead of overrunning the
// receive queue.
#pragma once
#include <string>

#include "host/line/fd_stream.h"
#include "pc/line_backend.h"

namespace host {

class StreamLine : public pc::LineBackend {
 public:
  StreamLine(EventLoop& loop, std::string description)
      : loop_(loop), stream_(loop), description_(std::move(description)) {}

  size_t read(uint8_t* buffer, size_t max) override { return stream_.read(buffer, max); }
  // With nobody on the other end (the peer left, the device is gone) bytes
  // go out on a dead wire instead of stalling the sender.
  size_t write_room() override { return dead_wire() ? kDeadWireRoom : stream_.write_room(); }
  size_t write(const uint8_t* bytes, size_t count) override {
    return dead_wire() ? count : stream_.write(bytes, count);
  }
  void set_modem_outputs(bool dtr, bool rts) override { stream_.set_reading(rts); }
  void set_format(const pc::LineFormat& format) override {}
  void set_break(bool on) override {}
  std::string describe() const override { return description_; }

  FdStream& stream() { return stream_; }

 protected:
  static constexpr size_t kDeadWireRoom = 4096;
  bool dead_wire() const { return !stream_.is_open() || stream_.hung_up(); }

  // The peer is there, or what it sent before leaving is still unread.
  bool stream_carrier() const {
    return stream_.is_open() && (!stream_.hung_up() || stream_.available() > 0);
  }

  EventLoop& loop_;
  FdStream stream_;
  std::string description_;
};

}  // namespace host
