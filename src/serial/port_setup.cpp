// The port table, its register addresses and the per-port settings;
// opening and closing a port (queues, vector, interrupt controller mask and
// the UART registers, saved at open and given back at close); the modem
// control lines and the break signal; the wire behind a port.

#include <new>

#include "base/session.h"
#include "base/timing.h"
#include "pc/cpu.h"
#include "pc/io_bus.h"
#include "pc/pic.h"
#include "pc/uart.h"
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
  return pc::uart_divisor_for(speed);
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

// Opening and closing a port: queues, vector, interrupt controller mask and
// the UART registers, saved at open and given back at close.
using namespace port_driver;

namespace {

constexpr uint16_t kMinimumQueue = 1024;

uint16_t queue_size(uint16_t requested) {
  return requested <= kMinimumQueue ? kMinimumQueue : requested;
}

void free_queues(PortState& p) {
  delete[] p.tx_buffer;
  delete[] p.rx_buffer;
  p.tx_buffer = nullptr;
  p.rx_buffer = nullptr;
}

bool allocate_queues(PortState& p, uint16_t tx_request, uint16_t rx_request) {
  p.tx_size = queue_size(tx_request);
  p.rx_size = queue_size(rx_request);
  p.rx_high = static_cast<uint16_t>(p.rx_size / 2);
  p.rx_slots = p.rx_size + 1u;
  p.tx_buffer = new (std::nothrow) uint8_t[p.tx_size];
  p.rx_buffer = new (std::nothrow) uint8_t[p.rx_slots];
  p.tx_head = p.tx_tail = p.tx_count = 0;
  p.rx_head = p.rx_tail = p.rx_count = 0;
  if (p.tx_buffer == nullptr || p.rx_buffer == nullptr) {
    free_queues(p);
    return false;
  }
  return true;
}

// An 8250 and its successors always read 0 in bits 4 and 5 of the
// interrupt identification register; an empty address reads FFh.
bool uart_answers(const PortState& p) {
  return (pc::inb(p.io_iir) & 0x30) == 0;
}

void write_divisor(const PortState& p, uint16_t divisor) {
  pc::outb(p.io_lcr, kLcrDivisorLatch);
  pc::outb(p.io_data, static_cast<uint8_t>(divisor));
  pc::outb(p.io_ier, static_cast<uint8_t>(divisor >> 8));
}

uint8_t line_control(uint8_t parity, uint8_t data_bits, uint8_t stop_bits) {
  return static_cast<uint8_t>((data_bits - 5) | ((stop_bits - 1) << 2) | (parity != 0 ? 0x08 : 0) |
                              (parity == 2 ? 0x10 : 0));
}

// After a close, the line's handler must never reach the freed queues: it
// serves another port still open on the same line, or nothing. That port
// was not served meanwhile; one interrupt lets it catch up.
void release_line(PortState& closing) {
  PortState*& served = line_port[line_of(closing)];
  if (served != &closing) return;
  served = nullptr;
  for (int n = 4; n >= 1; --n) {
    PortState& other = port_table[n];
    if (&other != &closing && other.is_open && line_of(other) == line_of(closing)) served = &other;
  }
  if (served != nullptr) pc::irq_request(port_irq(static_cast<int>(served - port_table)));
}

}  // namespace

bool port_open(int port, uint32_t speed, uint8_t parity, uint8_t data_bits, uint8_t stop_bits,
               uint16_t tx_queue_size, uint16_t rx_queue_size) {
  if (!valid_port(port)) return true;
  PortState& p = port_table[port];
  if (p.is_open) return false;
  if (speed == 0) speed = 1200;
  // Values out of the chip's range (a damaged settings record) would spill
  // into the divisor-latch and break bits of the line control register.
  if (data_bits < 5 || data_bits > 8) data_bits = 8;
  if (stop_bits != 2) stop_bits = 1;
  if (!uart_answers(p)) return false;

  {
    pc::InterruptsOff interrupts_off;
    if (!allocate_queues(p, tx_queue_size, rx_queue_size)) return false;
    line_port[line_of(p)] = &p;

    p.saved_vector = pc::get_vector(p.vector);
    p.saved_pic_mask = pc::inb(kPicMask);
    p.saved_lcr = pc::inb(p.io_lcr);
    p.saved_mcr = pc::inb(p.io_mcr);
    p.saved_ier = pc::inb(p.io_ier);

    pc::outb(p.io_lcr, kLcrDivisorLatch);
    const uint16_t found_divisor =
        static_cast<uint16_t>(pc::inb(p.io_data) | pc::inb(p.io_ier) << 8);
    p.saved_speed = found_divisor == 0 ? 1200 : pc::uart_baud_of_divisor(found_divisor);

    pc::set_vector(p.vector, p.handler);
    pc::outb(p.io_iir, 0);  // a 16550's FIFO stays off: byte by byte
    write_divisor(p, divisor_for(speed));
    pc::outb(p.io_lcr, line_control(parity, data_bits, stop_bits));

    pc::outb(kPicCommand, p.eoi);
    pc::inb(p.io_data);
    pc::inb(p.io_iir);
    pc::inb(p.io_lsr);
    pc::inb(p.io_msr);
    p.is_open = 1;
    p.rx_held = 0;
  }
  pc::outb(p.io_ier, ier_value(p, false));
  pc::outb(p.io_mcr, kMcrDtrRtsOut2);
  pc::outb(kPicMask, pc::inb(kPicMask) & p.irq_enable_mask);
  return true;
}

void port_close(int port) {
  if (!open_port(port)) return;
  PortState& p = port_table[port];
  // A connected line stays up when the interactive program leaves it.
  const bool restore_line = (pc::inb(p.io_msr) & kMsrDcd) == 0 || session_state.command_line_mode;
  {
    pc::InterruptsOff interrupts_off;
    if (restore_line) {
      write_divisor(p, divisor_for(p.saved_speed));
      pc::outb(p.io_lcr, p.saved_lcr);
    }
    pc::outb(kPicMask, p.saved_pic_mask);
    pc::set_vector(p.vector, p.saved_vector);
    p.is_open = 0;
    release_line(p);
  }
  if (restore_line) {
    pc::outb(p.io_ier, p.saved_ier);
    pc::outb(p.io_mcr, p.saved_mcr);
    pc::inb(p.io_data);
  }
  pc::InterruptsOff interrupts_off;
  free_queues(p);
  p.tx_size = p.tx_head = p.tx_tail = p.tx_count = 0;
  p.rx_size = p.rx_high = p.rx_head = p.rx_tail = p.rx_count = 0;
  p.rx_slots = 0;
}

// Modem control lines and the break signal of an open port.
using namespace port_driver;

bool port_carrier(int port) {
  return open_port(port) && (pc::inb(port_table[port].io_msr) & kMsrDcd) != 0;
}

bool port_cts(int port) {
  return open_port(port) && (pc::inb(port_table[port].io_msr) & kMsrCts) != 0;
}

void port_set_dtr(int port, bool on) {
  if (!valid_port(port)) return;
  const PortState& p = port_table[port];
  const uint8_t others = pc::inb(p.io_mcr) & 0x1E;
  pc::outb(p.io_mcr, static_cast<uint8_t>(others | (on ? kMcrDtr : 0)));
}

void port_break(int port) {
  if (!open_port(port)) return;
  const PortState& p = port_table[port];
  pc::outb(p.io_lcr, pc::inb(p.io_lcr) | kLcrBreak);
  delay_ms(250);
  pc::outb(p.io_lcr, pc::inb(p.io_lcr) & static_cast<uint8_t>(~kLcrBreak));
}

pc::LineBackend* port_backend(int port) {
  const uint16_t base = port_base_address(port);
  for (int com = 1; com <= 4; ++com) {
    pc::Uart8250& uart = pc::uart(com);
    if (uart.base() == base) return uart.backend();
  }
  return nullptr;
}

bool port_line_can_call_again(int port) {
  const pc::LineBackend* backend = port_backend(port);
  return backend && backend->calls_again() && !port_carrier(port);
}
