// The port table, its register addresses and the per-port settings.
#include "pc/io_bus.h"
#include "serial/port_driver.h"
#include "serial/port_lines_internal.h"

using namespace port_driver;

namespace {

constexpr PortState port_at(uint16_t base, int irq) {
  PortState p{};
  p.vector = irq == 4 ? 0x0C : 0x0B;
  p.irq_bit = irq == 4 ? 0x10 : 0x08;
  p.irq_enable_mask = irq == 4 ? 0xEF : 0xF7;
  p.eoi = irq == 4 ? 0x20 : 0x63;
  p.handler = irq == 4 ? irq4_handler : irq3_handler;
  p.flow_mode = 1;
  p.io_data = base;
  p.io_ier = static_cast<uint16_t>(base + 1);
  p.io_iir = static_cast<uint16_t>(base + 2);
  p.io_lcr = static_cast<uint16_t>(base + 3);
  p.io_mcr = static_cast<uint16_t>(base + 4);
  p.io_lsr = static_cast<uint16_t>(base + 5);
  p.io_msr = static_cast<uint16_t>(base + 6);
  return p;
}

}  // namespace

PortState port_table[5] = {PortState{}, port_at(0x3F8, 4), port_at(0x2F8, 3), port_at(0x3E8, 4),
                           port_at(0x2E8, 3)};

namespace port_driver {

PortState* line_port[2] = {nullptr, nullptr};

uint16_t divisor_for(uint32_t speed) {
  if (speed == 0) return 0;
  const uint32_t divisor = 115200u / speed;
  if (divisor == 0) return 1;
  return divisor > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(divisor);
}

}  // namespace port_driver

bool port_is_open(int port) {
  return open_port(port);
}

void port_set_flow_mode(int port, uint8_t mode) {
  if (valid_port(port)) port_table[port].flow_mode = mode;
}

void port_set_rts_control(int port, bool on) {
  if (valid_port(port)) port_table[port].rts_control = on ? 1 : 0;
}

void port_set_address(int port, uint16_t base, uint8_t irq) {
  if (!valid_port(port) || port_table[port].is_open) return;
  PortState& p = port_table[port];
  const PortState placed = port_at(base, irq == 4 ? 4 : 3);
  p.io_data = placed.io_data;
  p.io_ier = placed.io_ier;
  p.io_iir = placed.io_iir;
  p.io_lcr = placed.io_lcr;
  p.io_mcr = placed.io_mcr;
  p.io_lsr = placed.io_lsr;
  p.io_msr = placed.io_msr;
  if (irq == 3 || irq == 4) {
    p.vector = placed.vector;
    p.irq_bit = placed.irq_bit;
    p.irq_enable_mask = placed.irq_enable_mask;
    p.eoi = placed.eoi;
    p.handler = placed.handler;
  }
}

uint16_t port_base_address(int port) {
  return valid_port(port) ? port_table[port].io_data : 0;
}

int port_irq(int port) {
  if (!valid_port(port)) return 0;
  return port_table[port].vector == 0x0C ? 4 : 3;
}
