// ALT-H: DTR dropped while there is a call, then the hang-up string for a
// modem that keeps it. The Minitel used as a modem has its own sequence.
#include "base/timing.h"
#include "config/config_block.h"
#include "serial/line_settings.h"
#include "serial/minitel_modem.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"

namespace {
constexpr uint8_t kModemMinitel = 3;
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
