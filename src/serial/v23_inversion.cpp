// ALT-I: the V23 channel reversal asked by the user, and its undoing. The
// Minitel used as a modem reverses at once; the KxTel card is put back by
// its own registers.
#include "base/timing.h"
#include "config/config_block.h"
#include "serial/kxtel_card.h"
#include "serial/line_settings.h"
#include "serial/minitel_modem.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"

namespace {

constexpr uint8_t kModemHayes = 1;
constexpr uint8_t kModemKxtel = 2;
constexpr uint8_t kModemMinitel = 3;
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
  if (line_changed) line_changed();
  delay_ms(600);
}
