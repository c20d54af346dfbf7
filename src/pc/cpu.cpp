#include "pc/cpu.h"

#include <array>

#include "pc/pic.h"

namespace pc {
namespace {

struct Cpu {
  bool interrupt_flag = true;  // DOS programs start with interrupts on
  std::array<InterruptHandler, 256> vectors{};
};

constinit Cpu g_cpu;  // usable from any static constructor

Cpu& cpu() {
  return g_cpu;
}

}  // namespace

void disable_interrupts() {
  cpu().interrupt_flag = false;
}

void enable_interrupts() {
  cpu().interrupt_flag = true;
  deliver_interrupts();
}

bool interrupts_enabled() {
  return cpu().interrupt_flag;
}

InterruptsOff::InterruptsOff() : was_enabled_(interrupts_enabled()) {
  disable_interrupts();
}

InterruptsOff::~InterruptsOff() {
  if (was_enabled_) enable_interrupts();
}

InterruptHandler get_vector(uint8_t vector) {
  return cpu().vectors[vector];
}

void set_vector(uint8_t vector, InterruptHandler handler) {
  cpu().vectors[vector] = handler;
}

void call_interrupt(InterruptHandler handler) {
  if (handler == nullptr) return;
  const bool was_enabled = cpu().interrupt_flag;
  cpu().interrupt_flag = false;
  handler();
  // IRET restores the caller's flags without delivering anything itself;
  // pending requests are taken at the next service point or STI.
  cpu().interrupt_flag = was_enabled;
}

}  // namespace pc
