// The delay is measured on the machine's monotonic microsecond clock
// (pc::now_us) rather than on a latched count of timer channel 0: the two
// give the same millisecond accuracy, but the clock lets the wait block in
// the host's poll until its deadline, and under the simulated clock of the
// tests it jumps there at once. Channel 0 is never reprogrammed, so the
// BIOS ticks keep their standard rate.
#include "base/timing.h"

#include "pc/bios_data.h"
#include "pc/machine.h"
#include "pc/timer.h"

void delay_ms(uint16_t n) {
  if (n == 0) return;
  pc::wait_until(pc::now_us() + uint64_t{n} * 1000);
}

uint32_t tick_count() {
  // Time-out loops read the ticks between service points; bring the BIOS
  // count up to the clock first so that they always see time pass.
  pc::update_bios_ticks();
  return pc::bda_read32(pc::kBdaTickCount);
}
