// 8259 programmable interrupt controller at ports 20h/21h (master only:
// IRQ 0..7 on vectors 08h..0Fh). Mask register at 21h; EOI 20h
// (non-specific) or 60h+n (specific) written to 20h.
#pragma once
#include <cstdint>

namespace pc {

// A device raises or drops its request line. A request is taken when the
// line is unmasked, no interrupt of equal or higher priority is in
// service, and the CPU interrupt flag is set.
void irq_set_line(int irq, bool asserted);

// Runs the handlers of every deliverable request (called at service points
// and by enable_interrupts). Cheap when nothing is pending.
void deliver_interrupts();

uint8_t pic_mask();
uint8_t pic_in_service();

}  // namespace pc
