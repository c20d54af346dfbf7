// Modem control and V23 switching, the KxTel card line reset, the flow
// control applied once the modem is up, the hang-up (ALT-H) and the V23
// reversal asked by the user (ALT-I).
#include "serial/modem_control.h"

#include "base/timing.h"
#include "config/config_block.h"
#include "pc/cp437.h"
#include "pc/machine.h"
#include "screen/screen.h"
#include "serial/kxtel_card.h"
#include "serial/line_settings.h"
#include "serial/minitel_modem.h"
#include "serial/port_driver.h"
#include "serial/serial_links.h"

namespace {

constexpr uint8_t kModemHayes = 1;
constexpr uint8_t kModemKxtel = 2;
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
  redraw_status_line();
  delay_ms(600);
  return port_rx_ready(port) ? port_get(port) : 0;
}

// Applies the configured flow control to an open port, once the modem has
// had a second to raise CTS.
namespace {

constexpr uint8_t kFlowNone = 0;
constexpr uint8_t kFlowRtsCts = 2;

bool cts_within_a_second(int port) {
  for (int attempt = 0; attempt < 5 && !port_cts(port); ++attempt) delay_ms(200);
  return port_cts(port);
}

}  // namespace

void setup_flow_control(int port) {
  if (config.flow_control == kFlowNone) {
    port_set_flow_mode(port, 1);
    port_set_rts_control(port, false);
    return;
  }
  if (!cts_within_a_second(port)) {
    draw_box(0, 0, 39, 7, 0x4E);
    put_text_at(3, 3, "Modem non prêt ou ligne simplifiée."_cp437, 0x4F);
    put_text_at(3, 4, "Contrôle de flux hors service."_cp437, 0x4F);
    port_set_flow_mode(port, 1);
    port_set_rts_control(port, false);
    delay_ms(3000);
    return;
  }
  port_set_flow_mode(port, 0);
  port_set_rts_control(port, config.flow_control == kFlowRtsCts);
}

// ALT-H: DTR dropped while there is a call, then the hang-up string for a
// modem that keeps it. The Minitel used as a modem has its own sequence.
namespace {
constexpr uint16_t kDtrDropMs = 500;
}  // namespace

void hang_up() {
  if (line_settings.modem_type == kModemMinitel) return minitel_hang_up();
  const int port = line_settings.port;
  if (port_carrier(port)) {
    port_set_dtr(port, false);
    delay_ms(kDtrDropMs);
    port_set_dtr(port, true);
  }
  // A modem that ignores DTR still has the call: ask it in words.
  if (port_carrier(port)) send_command_string(config.hangup_string);
}

// ALT-I: the V23 channel reversal asked by the user, and its undoing. The
// Minitel used as a modem reverses at once; the KxTel card is put back by
// its own registers.
namespace {

// The request to the server; it answers ESC '9' 'l' when it agrees.
constexpr uint8_t kReversalRequest[2] = {0x13, 0x4C};

// Back to normal V23 with the escape guard time of one second restored.
void modem_back_to_normal_v23() {
  send_command_string("+++");
  delay_ms(100);
  send_command_string(config.v23_string);
  delay_ms(100);
  send_command_string("ATS12=50^M");
  delay_ms(100);
  send_command_string("ATO^M");
  delay_ms(500);
}

}  // namespace

void toggle_v23_inversion() {
  const uint8_t modem = line_settings.modem_type;
  if (modem == kModemMinitel) return minitel_toggle_reverse();
  if (modem == kModemHayes) prepare_escape_guard();
  if (!v23_inverted) {
    for (uint8_t byte : kReversalRequest) port_put(line_settings.port, byte);
    return;
  }
  if (modem == kModemKxtel)
    kxtel_unreverse();
  else
    modem_back_to_normal_v23();
  local_echo = saved_local_echo;
  v23_inverted = 0;
  redraw_status_line();
  delay_ms(600);
}
