#include "base/session.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "term/terminal.h"

namespace {

// An auxiliary terminal named on the line's own port would send every
// received byte straight back to the server and eat the line's input.
bool aux_terminal_active() {
  return aux_port != 0 && aux_port != line_settings.port;
}

}  // namespace

void aux_echo_to_terminal(uint8_t byte) {
  if (aux_terminal_active()) port_put(aux_port, byte);
}

void aux_relay_from_terminal() {
  if (aux_terminal_active() && port_rx_ready(aux_port))
    port_put(line_settings.port, port_get(aux_port));
}
