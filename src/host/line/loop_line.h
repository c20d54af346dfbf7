// loop: what is sent comes back as received; carrier on. A bench wire for
// trying the terminal and the transfer code without any peer.
#pragma once
#include "host/event_loop.h"
#include "host/line/byte_ring.h"
#include "pc/line_backend.h"

namespace host {

class LoopLine final : public pc::LineBackend {
 public:
  explicit LoopLine(EventLoop& loop, size_t capacity = 4096) : nudge_(loop), ring_(capacity) {}
  // RTS off holds the looped bytes back, as a peer with flow control would.
  size_t read(uint8_t* buffer, size_t max) override { return rts_ ? ring_.pop(buffer, max) : 0; }
  size_t write_room() override { return ring_.room(); }
  size_t write(const uint8_t* bytes, size_t count) override {
    const size_t taken = ring_.push(bytes, count);
    if (taken > 0) nudge_.nudge();
    return taken;
  }
  pc::ModemInputs modem_inputs() override { return {.dcd = true, .cts = true, .dsr = true}; }
  void set_modem_outputs(bool dtr, bool rts) override { rts_ = rts; }
  void set_format(const pc::LineFormat& format) override {}
  void set_break(bool on) override {}
  std::string describe() const override { return "loop"; }

 private:
  LoopNudge nudge_;
  ByteRing ring_;
  bool rts_ = true;
};

}  // namespace host
