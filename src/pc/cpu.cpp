#include "pc/cpu.h"

#include <array>

#include "pc/pic.h"

namespace pc {
namespace {

struct Cpu {
  std::array<InterruptHandler, 256> vectors{};
};

constinit Cpu g_cpu;  // usable from any static constructor

Cpu& cpu() {
  return g_cpu;
}

}  // namespace

InterruptHandler get_vector(uint8_t vector) {
  return cpu().vectors[vector];
}

void set_vector(uint8_t vector, InterruptHandler handler) {
  cpu().vectors[vector] = handler;
}

void call_interrupt(InterruptHandler handler) {
  if (handler == nullptr) return;
  const bool was_enabled = cpu_interrupt_flag;
  cpu_interrupt_flag = false;
  handler();
  // IRET restores the caller's flags without delivering anything itself;
  // pending requests are taken at the next service point or STI.
  cpu_interrupt_flag = was_enabled;
}

}  // namespace pc
