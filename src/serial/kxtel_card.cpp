#include "serial/kxtel_card.h"

#include <cstring>

#include "base/timing.h"
#include "input/keyboard.h"
#include "pc/io_bus.h"
#include "serial/line_settings.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"

namespace {

constexpr uint8_t kModemKxtel = 2;

constexpr uint8_t kControlIdle = 0x10;
constexpr uint8_t kControlDialing = 0xB0;
constexpr uint8_t kControlToneBase = 0x90;  // + the digit, 10 for '0'
constexpr uint8_t kControlWaitCarrier = 0xB1;
constexpr uint8_t kControlNormal = 0xA7;    // V23, line at 75 bauds
constexpr uint8_t kControlReversed = 0xC7;  // V23, line at 1200 bauds
constexpr uint8_t kControlOtherSpeed = 0xC5;
constexpr uint8_t kLineReleased = 0;
constexpr uint8_t kLineTaken = 3;
constexpr uint8_t kLineTone = 7;
constexpr uint8_t kLinePulse = 2;
constexpr uint8_t kLineCarrier = 0xB3;
constexpr uint8_t kMcrOff = 0;
constexpr uint8_t kMcrDtr = 1;
constexpr uint8_t kMcrDtrRtsOut2 = 0x0B;
constexpr uint8_t kFlowSendOnCts = 2;
constexpr uint16_t kReversedSpeed = 1200;
constexpr uint16_t kNormalSpeed = 75;
constexpr uint16_t kSettleMs = 500;
constexpr uint16_t kBeforeDialMs = 1000;
constexpr uint16_t kOffHookMs = 500;
constexpr uint16_t kDialToneMs = 3000;
constexpr uint16_t kToneMs = 75;
constexpr uint16_t kPulseOpenMs = 66;
constexpr uint16_t kPulseClosedMs = 33;
constexpr uint16_t kPulseDigitGapMs = 700;
constexpr uint16_t kCommaMs = 2000;
constexpr uint16_t kCarrierReadMs = 50;
constexpr int kCarrierReads = 5;
constexpr uint16_t kAfterCarrierMs = 200;
constexpr uint16_t kReopenMs = 100;
constexpr uint8_t kReturnRequest[2] = {0x13, 0x4D};
constexpr KeyCode kKeyAltHangUp = 1035;  // ALT-H

struct CardPlace {
  uint16_t uart_base;
  uint8_t irq;
};
// The card's UART sits at these addresses whatever the port settings say.
constexpr CardPlace kCardPlaces[5] = {
    {0, 0}, {0x3F8, 4}, {0x2F8, 3}, {0x370, 3}, {0x270, 3},
};

// The registers as the last line reset left them, not written since. The
// main loop resets the line at every turn without carrier: writing the
// same values again would change nothing on the card but drop and raise
// RTS each time, which wakes the idle loop at once.
bool line_left_reset = false;

void card_out(uint16_t port, uint8_t value) {
  line_left_reset = false;
  pc::outb(port, value);
}

bool card_in_use() {
  return line_settings.modem_type == kModemKxtel;
}

bool port_number_valid(int port) {
  return port >= 1 && port <= 4;
}

void pulse_card_dtr() {
  card_out(kxtel_registers.mcr, kMcrOff);
  card_out(kxtel_registers.mcr, kMcrDtr);
}

bool pulse_prefix(const char* prefix) {
  return std::strchr(prefix, 'p') || std::strchr(prefix, 'P');
}

void dial_tones(const char* number) {
  for (const char* p = number; *p; ++p) {
    if (*p >= '0' && *p <= '9') {
      const int digit = *p == '0' ? 10 : *p - '0';
      card_out(kxtel_registers.control, static_cast<uint8_t>(kControlToneBase + digit));
      card_out(kxtel_registers.line, kLineTone);
      delay_ms(kToneMs);
      card_out(kxtel_registers.line, kLineTaken);
      delay_ms(kToneMs);
    } else if (*p == ',') {
      delay_ms(kCommaMs);
    }
  }
}

void dial_pulses(const char* number) {
  for (const char* p = number; *p; ++p) {
    if (*p >= '0' && *p <= '9') {
      for (int pulse = *p == '0' ? 10 : *p - '0'; pulse > 0; --pulse) {
        card_out(kxtel_registers.line, kLinePulse);
        delay_ms(kPulseOpenMs);
        card_out(kxtel_registers.line, kLineTaken);
        delay_ms(kPulseClosedMs);
      }
      delay_ms(kPulseDigitGapMs);
    } else if (*p == ',') {
      delay_ms(kCommaMs);
    }
  }
}

// Esc or ALT-H typed while waiting.
bool user_gives_up() {
  while (key_waiting()) {
    const KeyCode key = get_key();
    if (key == kKeyEsc || key == kKeyAltHangUp) return true;
  }
  return false;
}

// Five reads in a row, 50 ms apart, must all see the carrier. false: the
// user gave up.
bool wait_for_carrier() {
  for (;;) {
    int seen = 0;
    for (int read = 0; read < kCarrierReads; ++read) {
      if (pc::inb(kxtel_registers.line) == kLineCarrier) ++seen;
      delay_ms(kCarrierReadMs);
      if (user_gives_up()) return false;
    }
    if (seen == kCarrierReads) return true;
  }
}

void reopen_with_speed(uint16_t speed) {
  port_close(line_settings.port);
  card_out(kxtel_registers.mcr, kMcrDtr);
  delay_ms(kSettleMs);
  line_settings.speed = speed;
  reopen_line_port();
  port_set_flow_mode(line_settings.port, kFlowSendOnCts);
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
  line_left_reset = false;
}

void kxtel_line_reset() {
  if (!card_in_use()) return;
  if (line_left_reset && pc::inb(kxtel_registers.mcr) == kMcrDtrRtsOut2) return;
  card_out(kxtel_registers.mcr, kMcrOff);
  card_out(kxtel_registers.control, kControlIdle);
  card_out(kxtel_registers.line, kLineReleased);
  card_out(kxtel_registers.mcr, kMcrDtrRtsOut2);
  line_left_reset = true;
}

void kxtel_dial(const char* prefix, const char* number) {
  if (!card_in_use()) return;
  kxtel_line_reset();
  delay_ms(kBeforeDialMs);
  card_out(kxtel_registers.control, kControlDialing);
  card_out(kxtel_registers.line, kLineReleased);
  card_out(kxtel_registers.mcr, kMcrOff);
  delay_ms(kOffHookMs);
  card_out(kxtel_registers.line, kLineTaken);
  delay_ms(kDialToneMs);
  if (pulse_prefix(prefix))
    dial_pulses(number);
  else
    dial_tones(number);
  card_out(kxtel_registers.control, kControlWaitCarrier);
  card_out(kxtel_registers.mcr, kMcrDtr);
  if (!wait_for_carrier()) {
    kxtel_line_reset();
    return;
  }
  delay_ms(kAfterCarrierMs);
  kxtel_connected();
}

void kxtel_connected() {
  if (!card_in_use()) return;
  const uint32_t speed = line_settings.speed;
  card_out(kxtel_registers.control, speed == kNormalSpeed     ? kControlNormal
                                    : speed == kReversedSpeed ? kControlReversed
                                                              : kControlOtherSpeed);
  card_out(kxtel_registers.line, kLineTaken);
  pulse_card_dtr();
  delay_ms(kReopenMs);
  reopen_line_port();
  port_set_flow_mode(line_settings.port, kFlowSendOnCts);
}

void kxtel_reverse() {
  if (!card_in_use()) return;
  card_out(kxtel_registers.control, kControlReversed);
  pulse_card_dtr();
  reopen_with_speed(kReversedSpeed);
}

void kxtel_unreverse() {
  if (!card_in_use()) return;
  for (uint8_t byte : kReturnRequest) port_put(line_settings.port, byte);
  wait_transmit_drained(line_settings.port);
  delay_ms(kAfterCarrierMs);
  card_out(kxtel_registers.control, kControlNormal);
  pulse_card_dtr();
  reopen_with_speed(kNormalSpeed);
}
