#include "pc/local_clock.h"

#include "pc/machine.h"

namespace pc {
namespace {

struct Anchor {
  bool valid = false;
  std::time_t wall = 0;         // wall second at the anchor
  uint64_t seconds_of_day = 0;  // its local time of day
  uint64_t mono_us = 0;         // monotonic clock at the anchor
};

Anchor& anchor() {
  static Anchor state;
  return state;
}

uint64_t local_seconds_of_day(std::time_t wall) {
  std::tm parts{};
  localtime_r(&wall, &parts);
  return uint64_t(parts.tm_hour) * 3600 + uint64_t(parts.tm_min) * 60 + uint64_t(parts.tm_sec);
}

void set_anchor(Anchor& a, std::time_t wall, uint64_t now_us) {
  a.valid = true;
  a.wall = wall;
  a.seconds_of_day = local_seconds_of_day(wall);
  a.mono_us = now_us;
}

}  // namespace

LocalClock local_clock_at(uint64_t now_us) {
  Anchor& a = anchor();
  Host* h = host();
  if (h == nullptr) return {0, 0};
  if (!a.valid || now_us < a.mono_us) {
    set_anchor(a, h->wall_time(), now_us);
  } else {
    // Reading the wall clock is cheap; has it been moved under us?
    const std::time_t wall = h->wall_time();
    const int64_t carried = int64_t(a.wall) + int64_t((now_us - a.mono_us) / 1000000);
    const int64_t drift = int64_t(wall) - carried;
    if (drift > 1 || drift < -1) set_anchor(a, wall, now_us);
  }
  const uint64_t elapsed_us = now_us - a.mono_us;
  const uint64_t of_day = (a.seconds_of_day * 1000000 + elapsed_us) % kMicrosecondsPerDay;
  return {static_cast<std::time_t>(a.wall + std::time_t(elapsed_us / 1000000)), of_day};
}

void local_clock_reset() {
  anchor() = Anchor{};
}

}  // namespace pc
