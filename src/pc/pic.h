// 8259 programmable interrupt controller at ports 20h/21h (master only:
// IRQ 0..7 on vectors 08h..0Fh). Mask register at 21h; EOI 20h
// (non-specific) or 60h+n (specific) written to 20h; OCW3 0Ah/0Bh selects
// whether 20h reads the request or the in-service register.
#pragma once
#include <cstdint>

namespace pc {

// A device raises or drops its request line (edge triggered: a rising
// edge sets the request; dropping the line before the request was taken
// withdraws it). A request is taken when the line is unmasked, no
// interrupt of equal or higher priority is in service, and the CPU
// interrupt flag is set.
void irq_set_line(int irq, bool asserted);

// A device that shares its line with others signals one new request (an
// edge of its own output), whatever the other devices on the line do.
void irq_request(int irq);

// The request register (IRR). Only the controller writes it.
inline constinit uint8_t pic_requests_register = 0;

// Runs the handlers of every deliverable request.
void deliver_pending_interrupts();

// Called at service points and by enable_interrupts, several times per
// received byte: with nothing requested it is one memory test.
inline void deliver_interrupts() {
  if (pic_requests_register != 0) deliver_pending_interrupts();
}

uint8_t pic_mask();
uint8_t pic_in_service();
uint8_t pic_requests();

// Devices that must know when a handler of their line runs (the UARTs
// re-request after it if they still need service). One pair of hooks.
using IrqHandlerHook = void (*)(int irq);
void set_irq_handler_hooks(IrqHandlerHook starting, IrqHandlerHook returned);

// Back to the power-on state (mask B8h: IRQ 3, 4, 5 and 7 masked).
void pic_reset();

}  // namespace pc
