// The program's side of the two queues. The handler owns tx_tail and
// rx_head; counts change here only with interrupts off.
#include <cstring>

#include "pc/cpu.h"
#include "pc/io_bus.h"
#include "pc/machine.h"
#include "serial/port_driver.h"
#include "serial/port_lines_internal.h"

using namespace port_driver;

// Also called by the keyboard hook, hence interrupts off throughout.
void port_put(int port, uint8_t byte) {
  if (!open_port(port)) return;
  PortState& p = port_table[port];
  pc::InterruptsOff interrupts_off;
  if (p.tx_count < p.tx_size) {
    p.tx_buffer[p.tx_head] = byte;
    p.tx_head = static_cast<uint16_t>((p.tx_head + 1) % p.tx_size);
    ++p.tx_count;
  }
  // With the holding register empty the UART interrupts at once: sending starts.
  if ((pc::inb(p.io_ier) & kIerTransmit) == 0) pc::outb(p.io_ier, kIerAll);
}

void port_put_text(int port, const char* text) {
  if (!open_port(port) || text == nullptr) return;
  const size_t length = std::strlen(text);
  const PortState& p = port_table[port];
  if (p.tx_count + length > p.tx_size) return;
  for (size_t i = 0; i < length; ++i) port_put(port, static_cast<uint8_t>(text[i]));
}

uint8_t port_get(int port) {
  if (!open_port(port)) return 0;
  PortState& p = port_table[port];
  if (p.rx_count == 0) return 0;
  const uint8_t byte = p.rx_buffer[p.rx_tail];
  p.rx_tail = static_cast<uint16_t>((p.rx_tail + 1) % p.rx_size);
  {
    pc::InterruptsOff interrupts_off;
    --p.rx_count;
  }
  // Below the threshold RTS is already up: the count came down through
  // the threshold, where the write below raised it (or a flush or the
  // open did), so the write is left out there.
  if (p.rts_control && p.rx_count >= p.rx_high) {
    pc::InterruptsOff interrupts_off;
    pc::outb(p.io_mcr, p.rx_count > p.rx_high ? kMcrDtrOut2 : kMcrDtrRtsOut2);
  }
  return byte;
}

void port_unget(int port, uint8_t byte) {
  if (!open_port(port)) return;
  PortState& p = port_table[port];
  pc::InterruptsOff interrupts_off;
  p.rx_tail = static_cast<uint16_t>(p.rx_tail == 0 ? p.rx_size - 1 : p.rx_tail - 1);
  p.rx_buffer[p.rx_tail] = byte;
  if (p.rx_count < p.rx_size) {
    ++p.rx_count;
  } else {
    // Full: the pushed-back byte took the newest byte's slot, so the write
    // index steps back with it and the next received byte lands after it.
    p.rx_head = p.rx_tail;
  }
}

// The program polls these in its loops: an empty answer is where it would
// otherwise wait, so the machine gets a (rate-limited) service point.
bool port_rx_ready(int port) {
  if (!open_port(port)) return false;
  if (port_table[port].rx_count == 0) pc::service_point();
  return port_table[port].rx_count > 0;
}

uint16_t port_tx_free(int port) {
  if (!open_port(port)) return 0;
  const PortState& p = port_table[port];
  if (p.tx_count == p.tx_size) pc::service_point();
  return static_cast<uint16_t>(p.tx_size - p.tx_count);
}

uint16_t port_tx_pending(int port) {
  if (!open_port(port)) return 0;
  if (port_table[port].tx_count > 0) pc::service_point();
  return port_table[port].tx_count;
}

void port_flush_tx(int port) {
  if (!open_port(port)) return;
  PortState& p = port_table[port];
  pc::InterruptsOff interrupts_off;
  p.tx_head = p.tx_tail = p.tx_count = 0;
}

void port_flush_rx(int port) {
  if (!open_port(port)) return;
  PortState& p = port_table[port];
  pc::InterruptsOff interrupts_off;
  p.rx_head = p.rx_tail = p.rx_count = 0;
  // RTS may be down from a full queue; with nothing left for port_get to
  // take, nothing else would raise it again.
  if (p.rts_control) pc::outb(p.io_mcr, kMcrDtrRtsOut2);
}
