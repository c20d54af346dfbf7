#include "pc/pic.h"

#include "pc/cpu.h"
#include "pc/io_bus.h"

namespace pc {
namespace {

constexpr uint16_t kCommandPort = 0x20;
constexpr uint16_t kDataPort = 0x21;
constexpr uint8_t kFirstVector = 0x08;
// What the BIOS leaves in the mask: timer, keyboard, cascade and the disk
// lines on, the serial and printer lines off until a driver opens them.
constexpr uint8_t kPowerOnMask = 0xB8;

class Pic : public IoHandler {
 public:
  uint8_t imr = kPowerOnMask;
  // The request register lives in pic_requests_register so that the test
  // for pending requests is inlined at every service point.
  uint8_t& irr = pic_requests_register;
  uint8_t isr = 0;
  uint8_t line_levels = 0;
  bool read_isr = false;
  IrqHandlerHook starting = nullptr;
  IrqHandlerHook returned = nullptr;

  uint8_t io_read(uint16_t port) override {
    if (port == kDataPort) return imr;
    return read_isr ? isr : irr;
  }

  void io_write(uint16_t port, uint8_t value) override {
    if (port == kDataPort) {
      imr = value;
      return;
    }
    if (value == 0x20) {
      end_of_interrupt_highest();
    } else if ((value & 0xF8) == 0x60) {
      isr &= static_cast<uint8_t>(~(1u << (value & 7)));
    } else if ((value & 0x18) == 0x08) {  // OCW3
      if (value & 0x02) read_isr = (value & 0x01) != 0;
    }
    // Initialisation words are not modelled: the BIOS setup is kept.
  }

  void end_of_interrupt_highest() {
    for (int irq = 0; irq < 8; ++irq) {
      if (isr & (1u << irq)) {
        isr &= static_cast<uint8_t>(~(1u << irq));
        return;
      }
    }
  }
};

// Constant-initialised, so requests and deliveries work from the first
// static constructor on; the ports are claimed by one of those.
constinit Pic g_pic;

Pic& pic() {
  return g_pic;
}

[[maybe_unused]] const bool kPicMapped = (io_map(kCommandPort, 2, &g_pic), true);

bool valid_irq(int irq) {
  return irq >= 0 && irq < 8;
}

// The highest-priority request that may interrupt now, or -1.
int next_deliverable(const Pic& p) {
  const uint8_t pending = p.irr & static_cast<uint8_t>(~p.imr);
  if (pending == 0) return -1;
  for (int irq = 0; irq < 8; ++irq) {
    const uint8_t bit = static_cast<uint8_t>(1u << irq);
    if (p.isr & bit) return -1;  // in service: blocks itself and everything below
    if (pending & bit) return irq;
  }
  return -1;
}

}  // namespace

void irq_set_line(int irq, bool asserted) {
  if (!valid_irq(irq)) return;
  Pic& p = pic();
  const uint8_t bit = static_cast<uint8_t>(1u << irq);
  const bool was_asserted = (p.line_levels & bit) != 0;
  if (asserted) {
    p.line_levels |= bit;
    if (!was_asserted) p.irr |= bit;
  } else {
    p.line_levels &= static_cast<uint8_t>(~bit);
    p.irr &= static_cast<uint8_t>(~bit);
  }
}

void irq_request(int irq) {
  if (!valid_irq(irq)) return;
  pic().irr |= static_cast<uint8_t>(1u << irq);
}

void deliver_pending_interrupts() {
  Pic& p = pic();
  while (p.irr != 0 && interrupts_enabled()) {
    const int irq = next_deliverable(p);
    if (irq < 0) return;
    const uint8_t bit = static_cast<uint8_t>(1u << irq);
    p.irr &= static_cast<uint8_t>(~bit);
    InterruptHandler handler = get_vector(static_cast<uint8_t>(kFirstVector + irq));
    // Nobody hooked the line: the BIOS default acknowledges and returns.
    if (handler == nullptr) continue;
    p.isr |= bit;
    if (p.starting != nullptr) p.starting(irq);
    call_interrupt(handler);
    if (p.returned != nullptr) p.returned(irq);
  }
}

uint8_t pic_mask() {
  return pic().imr;
}
uint8_t pic_in_service() {
  return pic().isr;
}
uint8_t pic_requests() {
  return pic().irr;
}

void set_irq_handler_hooks(IrqHandlerHook starting, IrqHandlerHook returned) {
  Pic& p = pic();
  p.starting = starting;
  p.returned = returned;
}

void pic_reset() {
  Pic& p = pic();
  p.imr = kPowerOnMask;
  p.irr = 0;
  p.isr = 0;
  p.line_levels = 0;
  p.read_isr = false;
}

}  // namespace pc
