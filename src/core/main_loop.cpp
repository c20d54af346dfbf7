#include "core/main_loop.h"

#include <algorithm>

#include "capture/screen_print.h"
#include "core/session.h"
#include "core/timing.h"
#include "pc/machine.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "serial/line_settings.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"
#include "term/terminal.h"

namespace {

constexpr uint8_t kGraceTurns = 10;
constexpr uint16_t kGraceTurnMs = 100;
constexpr uint16_t kVideotexConnectPauseMs = 600;
constexpr uint8_t kDc3 = 0x13;

uint64_t wakeup_deadline_us = pc::kForever;

bool input_waiting() {
  if (key_waiting()) return true;
  if (port_rx_ready(line_settings.port)) return true;
  return aux_port != 0 && port_rx_ready(aux_port);
}

// Nothing to do this turn: sleep in the host's poll until a key, a byte, a
// modem line change or a requested wake-up time.
void idle_until_event() {
  const uint64_t deadline = wakeup_deadline_us;
  wakeup_deadline_us = pc::kForever;
  if (deadline != pc::kForever && pc::now_us() >= deadline) return;
  pc::wait_for_event(deadline);
}

}  // namespace

void request_main_loop_wakeup(uint64_t deadline_us) {
  wakeup_deadline_us = std::min(wakeup_deadline_us, deadline_us);
}

void watch_carrier(uint8_t& grace_turns) {
  const int port = line_settings.port;
  if (port_carrier(port)) {
    grace_turns = kGraceTurns;
    if (!carrier_seen) {
      if (mode_videotex) {
        // The Minitel's connection key: tells the service a terminal is on.
        delay_ms(kVideotexConnectPauseMs);
        port_put(port, kDc3);
        port_put(port, 'S');
      }
      carrier_seen = 1;
    }
  } else if (grace_turns > 0) {
    delay_ms(kGraceTurnMs);
    --grace_turns;
  } else {
    kxtel_line_reset();
    carrier_seen = 0;
  }
}

void run_main_loop() {
  uint8_t grace_turns = 0;
  while (!quit_requested) {
    watch_carrier(grace_turns);
    terminal_step();
    if (print_screen_requested) print_screen();
    if (mouse_any_button()) mouse_poll();
    // A lost carrier is counted down by the 100 ms pauses of the watch; the
    // loop must not sleep until the next event before the loss is acted on.
    const bool carrier_settled =
        port_carrier(line_settings.port) || (grace_turns == 0 && !carrier_seen);
    if (!quit_requested && carrier_settled && !input_waiting()) idle_until_event();
  }
}
