/*
 * Starts the modem and reverses the V23 channel at the server's request. The reversal runs in a
 * fixed order: shorten a Hayes modem's escape guard, queue the answer, let it drain, switch the
 * modem, then force local echo and report the change. Any type but Hayes is switched through
 * kxtel_reverse.
 */
#include "serial/modem_control.h"

#include "base/timing.h"
#include "config/config_block.h"
#include "pc/machine.h"
#include "serial/kxtel_card.h"
#include "serial/line_settings.h"
#include "serial/minitel_modem.h"
#include "serial/port_driver.h"

namespace {

constexpr uint8_t kModemHayes = 1;
constexpr uint8_t kModemMinitel = 3;
// Time allowed beyond what the waiting bytes take at the line speed: a
// modem that never raises CTS must not hang the terminal.
constexpr uint64_t kDrainMarginUs = 2'000'000;
constexpr uint64_t kBitsPerByte = 10;

}  // namespace

void wait_transmit_drained(int port) {
  const uint32_t speed = line_settings.speed ? line_settings.speed : 75;
  // Three bytes at 75 bit/s take 3 * 10 * 1,000,000 / 75 = 400,000 us, which puts the deadline 2.4
  // s ahead.
  const uint64_t drain_us = port_tx_pending(port) * kBitsPerByte * 1'000'000 / speed;
  const uint64_t deadline = pc::now_us() + drain_us + kDrainMarginUs;
  pc::pump_now();
  while (port_tx_pending(port) != 0 && pc::now_us() < deadline) pc::wait_for_event(deadline);
}

uint8_t v23_inverted = 0;
uint8_t saved_local_echo = 0;
void (*line_changed)() = nullptr;
void (*command_key)(KeyCode key) = nullptr;

void initialise_modem() {
  if (port_carrier(line_settings.port)) return;  // a connection is already up
  if (line_settings.modem_type == kModemMinitel) {
    minitel_start();
    return;
  }
  send_command_string(config.modem_init);
}

void prepare_escape_guard() {
  send_command_string("+++");
  // The old guard time still applies to this first escape, hence the long silence after it.
  delay_ms(1000);
  send_command_string("ATS12=0^M");
  delay_ms(500);
  send_command_string("ATO^M");
  delay_ms(100);
}

uint8_t server_inversion_request() {
  const int port = line_settings.port;
  const bool hayes = line_settings.modem_type == kModemHayes;
  if (hayes) prepare_escape_guard();
  port_put(port, 0x1B);
  port_put(port, '9');
  port_put(port, 'n');
  // The answer must leave the queue before the escape or the reversal disturbs the line.
  wait_transmit_drained(port);
  if (hayes) {
    send_command_string("+++");
    delay_ms(10);
    send_command_string(config.v23_inverse_string);
    delay_ms(10);
    send_command_string("ATO^M");
    delay_ms(100);
  } else {
    kxtel_reverse();
  }
  saved_local_echo = local_echo;
  local_echo = 1;
  v23_inverted = 1;
  if (line_changed) line_changed();
  delay_ms(600);
  // A 0 may also be a received zero byte.
  return port_rx_ready(port) ? port_get(port) : 0;
}
