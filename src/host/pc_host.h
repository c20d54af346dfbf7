// The emulated PC's view of the host: its clock and its service pumps are
// the event loop's. One per program (or per in-process test).
#pragma once
#include "host/event_loop.h"
#include "pc/machine.h"

namespace host {

class PcHost final : public pc::Host {
 public:
  explicit PcHost(EventLoop& loop) : loop_(loop) {}
  uint64_t now_us() override;
  std::time_t wall_time() override;
  void pump(uint64_t deadline_us) override;
  EventLoop& loop() { return loop_; }

 private:
  EventLoop& loop_;
};

}  // namespace host
