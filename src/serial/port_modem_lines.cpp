// Modem control lines and the break signal of an open port.
#include "base/timing.h"
#include "pc/io_bus.h"
#include "serial/port_driver.h"
#include "serial/port_lines_internal.h"

using namespace port_driver;

bool port_carrier(int port) {
  return open_port(port) && (pc::inb(port_table[port].io_msr) & kMsrDcd) != 0;
}

bool port_cts(int port) {
  return open_port(port) && (pc::inb(port_table[port].io_msr) & kMsrCts) != 0;
}

// Needs a valid port but not an open one, unlike the other functions here.
void port_set_dtr(int port, bool on) {
  if (!valid_port(port)) return;
  const PortState& p = port_table[port];
  // 0x1E keeps RTS, OUT1, OUT2 and loopback; losing OUT2 would cut off the port's interrupts.
  const uint8_t others = pc::inb(p.io_mcr) & 0x1E;
  pc::outb(p.io_mcr, static_cast<uint8_t>(others | (on ? kMcrDtr : 0)));
}

void port_break(int port) {
  if (!open_port(port)) return;
  const PortState& p = port_table[port];
  pc::outb(p.io_lcr, pc::inb(p.io_lcr) | kLcrBreak);
  delay_ms(250);
  // Read again after the delay, so that only the break bit changes.
  pc::outb(p.io_lcr, pc::inb(p.io_lcr) & static_cast<uint8_t>(~kLcrBreak));
}
