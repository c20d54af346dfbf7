// Shared timing: a millisecond delay and the BIOS tick counter.
#pragma once
#include <cstdint>

// Waits n milliseconds (0..65535). Received bytes and keys keep arriving
// through the interrupts while it waits; the program blocks in the host's
// poll instead of spinning.
void delay_ms(uint16_t n);

// The BIOS tick counter at 0040:006C (about 18.2 per second, ticks since
// local midnight).
uint32_t tick_count();
