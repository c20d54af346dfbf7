// Applies the configured flow control to an open port, once the modem has
// had a second to raise CTS.
#include "base/timing.h"
#include "config/config_block.h"
#include "pc/cp437.h"
#include "screen/screen.h"
#include "serial/port_driver.h"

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
