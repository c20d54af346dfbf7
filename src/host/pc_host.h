// The emulated PC's view of the host: its clock and its service pumps are
// the event loop's. One per program (or per in-process test).
#pragma once
#include "host/event_loop.h"
#include "pc/machine.h"

namespace host {

static_assert(pc::kForever == kNoDeadline, "both mean: no limit");

class PcHost final : public pc::Host {
 public:
  explicit PcHost(EventLoop& loop) : loop_(loop) {}
  uint64_t now_us() override { return loop_.now_us(); }
  std::time_t wall_time() override { return loop_.clock().wall_time(); }
  void pump(uint64_t deadline_us) override { loop_.run_once(deadline_us); }
  EventLoop& loop() { return loop_; }

 private:
  EventLoop& loop_;
};

}  // namespace host
