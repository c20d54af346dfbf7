// The parts of the CPU the program relies on: the interrupt flag and the
// interrupt vector table. Handlers are plain functions; an interrupt runs
// its handler with the flag cleared and restores it afterwards (IRET).
#pragma once
#include <cstdint>

#include "pc/pic.h"

namespace pc {

using InterruptHandler = void (*)();

// The interrupt flag. Inline: the driver's critical sections run several
// times per received byte.
inline constinit bool cpu_interrupt_flag = true;  // DOS programs start with interrupts on

// cli / sti. Enabling takes pending hardware interrupts at once, as the
// real CPU does after STI.
inline void disable_interrupts() {
  cpu_interrupt_flag = false;
}
inline void enable_interrupts() {
  cpu_interrupt_flag = true;
  deliver_interrupts();
}
inline bool interrupts_enabled() {
  return cpu_interrupt_flag;
}

// pushf; cli ... popf: interrupts off for the scope, then back to what they
// were (a routine called from a handler must not turn them on).
class InterruptsOff {
 public:
  InterruptsOff() : was_enabled_(interrupts_enabled()) { disable_interrupts(); }
  ~InterruptsOff() {
    if (was_enabled_) enable_interrupts();
  }
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;

 private:
  bool was_enabled_;
};

InterruptHandler get_vector(uint8_t vector);
void set_vector(uint8_t vector, InterruptHandler handler);

// Calls a handler the way `int n` or a chained `pushf; call far` does:
// interrupt flag cleared for the call, restored after it.
void call_interrupt(InterruptHandler handler);

}  // namespace pc
