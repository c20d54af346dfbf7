// Where the emulated PC meets the host: the clock, and the service points
// at which host events (bytes from the lines, keys, window changes) are
// taken in and interrupts are delivered. A program that waits blocks in
// the host's poll() through wait_until / wait_for_event; nothing spins.
#pragma once
#include <cstdint>
#include <ctime>

#include "pc/pic.h"

namespace pc {

class Host {
 public:
  virtual ~Host() = default;
  // Monotonic microseconds since the machine started.
  virtual uint64_t now_us() = 0;
  // Local wall-clock time (seconds since the epoch) for DOS date and time
  // and the BIOS ticks.
  virtual std::time_t wall_time() = 0;
  // Takes in host events without blocking when `deadline_us` has passed,
  // otherwise blocks until one arrives or the deadline (simulated clocks
  // jump to the deadline when nothing else is pending).
  virtual void pump(uint64_t deadline_us) = 0;
};

void set_host(Host* host);
Host* host();

uint64_t now_us();

// Cheap service point for busy loops: at most about once a millisecond it
// pumps the host without blocking; always delivers pending interrupts.
// Inline: busy loops reach one for every byte. Reading the clock costs
// more than the work around it, so it is read at every
// kServiceClockCheckPeriod-th call only.
constexpr int kServiceClockCheckPeriod = 64;
inline constinit int service_calls_until_clock_check = 0;
void service_point_with_clock();
inline void service_point() {
  if (--service_calls_until_clock_check <= 0) return service_point_with_clock();
  deliver_interrupts();
}

// Forces a non-blocking pump now (a buffer ran dry).
void pump_now();

// Blocks (servicing) until the clock reaches `deadline_us`.
void wait_until(uint64_t deadline_us);

// Blocks until at least one host event was taken in, or `deadline_us`.
void wait_for_event(uint64_t deadline_us);

constexpr uint64_t kForever = UINT64_MAX;

}  // namespace pc
