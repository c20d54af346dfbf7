// A host for benchmarks of the emulators alone: waits end at once at their
// deadline, the wall clock stands still.
#pragma once
#include <cstdint>
#include <ctime>

#include "pc/machine.h"

namespace bench {

class JumpingHost final : public pc::Host {
 public:
  uint64_t now_us() override { return now_us_; }
  std::time_t wall_time() override { return 1710496800; }
  void pump(uint64_t deadline_us) override {
    if (deadline_us > now_us_ && deadline_us != pc::kForever) now_us_ = deadline_us;
  }

 private:
  uint64_t now_us_ = 0;
};

}  // namespace bench
