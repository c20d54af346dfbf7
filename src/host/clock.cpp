/*
 * Real time is counted in nanoseconds from the clock's construction and cut to whole microseconds;
 * simulated time stands still until advance_to, and its wall time is the start date plus the whole
 * simulated seconds.
 */
#include "host/clock.h"

namespace host {

namespace {

uint64_t monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

}  // namespace

RealClock::RealClock() : start_ns_(monotonic_ns()) {}

uint64_t RealClock::now_us() {
  return (monotonic_ns() - start_ns_) / 1000u;
}

std::time_t RealClock::wall_time() {
  return std::time(nullptr);
}

std::time_t SimulatedClock::wall_time() {
  return wall_start_ + static_cast<std::time_t>(now_us_ / 1000000u);
}

void SimulatedClock::advance_to(uint64_t us) {
  if (us > now_us_) now_us_ = us;
}

}  // namespace host
