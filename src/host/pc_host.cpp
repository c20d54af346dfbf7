#include "host/pc_host.h"

namespace host {

static_assert(pc::kForever == kNoDeadline, "both mean: no limit");

uint64_t PcHost::now_us() {
  return loop_.now_us();
}

std::time_t PcHost::wall_time() {
  return loop_.clock().wall_time();
}

void PcHost::pump(uint64_t deadline_us) {
  loop_.run_once(deadline_us);
}

}  // namespace host
