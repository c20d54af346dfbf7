#include "serial/kxtel_card.h"

#include "base/timing.h"
#include "pc/io_bus.h"
#include "serial/line_settings.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"

namespace {

constexpr uint8_t kModemKxtel = 2;

constexpr uint8_t kControlIdle = 0x10;
constexpr uint8_t kControlReversed = 0xC7;  // V23, line at 1200 bauds
constexpr uint8_t kLineReleased = 0;
constexpr uint8_t kMcrOff = 0;
constexpr uint8_t kMcrDtr = 1;
constexpr uint8_t kMcrDtrRtsOut2 = 0x0B;
constexpr uint8_t kFlowSendOnCts = 2;
constexpr uint16_t kReversedSpeed = 1200;
constexpr uint16_t kSettleMs = 500;

struct CardPlace {
  uint16_t uart_base;
  uint8_t irq;
};
// The card's UART sits at these addresses whatever the port settings say.
constexpr CardPlace kCardPlaces[5] = {
    {0, 0}, {0x3F8, 4}, {0x2F8, 3}, {0x370, 3}, {0x270, 3},
};

bool card_in_use() {
  return line_settings.modem_type == kModemKxtel;
}

bool port_number_valid(int port) {
  return port >= 1 && port <= 4;
}

void pulse_card_dtr() {
  pc::outb(kxtel_registers.mcr, kMcrOff);
  pc::outb(kxtel_registers.mcr, kMcrDtr);
}

}  // namespace

KxtelRegisters kxtel_registers = {};

void kxtel_setup() {
  if (!card_in_use() || !port_number_valid(line_settings.port)) return;
  const CardPlace place = kCardPlaces[line_settings.port];
  kxtel_registers.mcr = place.uart_base + 4;
  kxtel_registers.msr = place.uart_base + 6;
  kxtel_registers.control = place.uart_base - 16;
  kxtel_registers.line = place.uart_base - 15;
  port_set_address(line_settings.port, place.uart_base, place.irq);
}

void kxtel_line_reset() {
  if (!card_in_use()) return;
  pc::outb(kxtel_registers.mcr, kMcrOff);
  pc::outb(kxtel_registers.control, kControlIdle);
  pc::outb(kxtel_registers.line, kLineReleased);
  pc::outb(kxtel_registers.mcr, kMcrDtrRtsOut2);
}

void kxtel_reverse() {
  if (!card_in_use()) return;
  pc::outb(kxtel_registers.control, kControlReversed);
  pulse_card_dtr();
  port_close(line_settings.port);
  pc::outb(kxtel_registers.mcr, kMcrDtr);
  delay_ms(kSettleMs);
  line_settings.speed = kReversedSpeed;
  reopen_line_port();
  port_set_flow_mode(line_settings.port, kFlowSendOnCts);
}
