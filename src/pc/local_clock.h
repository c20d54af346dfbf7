// Local time of day with microsecond steps: the host's wall clock gives the
// second, the monotonic clock the fraction. Shared by the BIOS ticks, the
// timer count and the DOS time so that they always agree.
#pragma once
#include <cstdint>
#include <ctime>

namespace pc {

constexpr uint64_t kMicrosecondsPerDay = 86400ull * 1000000ull;

struct LocalClock {
  std::time_t wall;            // the host's wall time, seconds
  uint64_t us_since_midnight;  // local time of day, 0 .. kMicrosecondsPerDay - 1
};

// Reads both at the monotonic instant `now_us`. Follows the wall clock when
// it is set (by the user, or by a test) more than a second away from where
// the monotonic clock has carried it.
LocalClock local_clock_at(uint64_t now_us);

// Forgets the anchor (tests that restart the machine's clock).
void local_clock_reset();

}  // namespace pc
