#include "core/main_loop.h"

#include <algorithm>

#include "base/session.h"
#include "base/timing.h"
#include "capture/screen_print.h"
#include "core/commands_actions.h"
#include "core/line_notice.h"
#include "core/status_line.h"
#include "input/keyboard.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "screen/mouse.h"
#include "serial/companion_module.h"
#include "serial/line_question_dialog.h"
#include "serial/line_settings.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"
#include "term/terminal.h"

namespace {

constexpr uint8_t kGraceTurns = 10;
constexpr uint16_t kGraceTurnMs = 100;
constexpr uint16_t kVideotexConnectPauseMs = 600;
constexpr uint8_t kDc3 = 0x13;

// While the line keeps bytes queued and no key waits, the emulator steps
// again at once: the carrier, print and mouse watches of a turn are for
// events the next turn still sees, this many steps later at most.
constexpr int kStepsPerTurn = 64;

// Received bytes are tested first: while the line is busy this is the
// only test a turn makes.
bool input_waiting() {
  if (port_rx_ready(line_settings.port)) return true;
  if (session_state.aux_port != 0 && port_rx_ready(session_state.aux_port)) return true;
  return key_waiting();
}

// A lost carrier is counted down by the 100 ms pauses of the watch; the
// loop must not sleep before the loss is acted on. The carrier is read
// again here: it may have gone during the emulator step.
bool carrier_settled(uint8_t grace_turns) {
  return (grace_turns == 0 && !session_state.carrier_seen) || port_carrier(line_settings.port);
}

// Nothing to do this turn: sleep in the host's poll until a key, a byte or
// a modem line change.
void idle_until_event() {
  pc::wait_for_event(pc::kForever);
}

}  // namespace

namespace {

// A phonebook entry may name the emulation its service needs.
void take_call_emulation(int port) {
  const pc::LineBackend* line = pc::uart(port).backend();
  const int wanted = line ? line->call_emulation() : -1;
  if (wanted < 0 || wanted > 3 || wanted == static_cast<int>(session_state.emulation)) return;
  select_emulation(static_cast<Emulation>(wanted));
  draw_status_line();
}

}  // namespace

void watch_carrier(uint8_t& grace_turns) {
  const int port = line_settings.port;
  if (port_carrier(port)) {
    grace_turns = kGraceTurns;
    if (!session_state.carrier_seen) {
      take_call_emulation(port);
      if (session_state.emulation == Emulation::kVideotex) {
        // The Minitel's connection key: tells the service a terminal is on.
        delay_ms(kVideotexConnectPauseMs);
        port_put(port, kDc3);
        port_put(port, 'S');
      }
      session_state.carrier_seen = 1;
    }
  } else if (grace_turns > 0) {
    delay_ms(kGraceTurnMs);
    --grace_turns;
  } else {
    kxtel_line_reset();
    // A line that placed its own call says the call ended.
    if (session_state.carrier_seen) note_carrier_lost();
    session_state.carrier_seen = 0;
  }
  // The status line names ALT-G while such a line is down, whether or not
  // the watch saw the carrier go (a call placed again within the grace).
  if (!status_hidden && session_state.emulation != Emulation::kVideotex &&
      status_shows_call_again != port_line_can_call_again(port))
    draw_status_line();
}

void run_main_loop() {
  uint8_t grace_turns = 0;
  while (!session_state.quit_requested) {
    watch_carrier(grace_turns);
    answer_line_question_in_window(false);
    terminal_step();
    for (int steps = 1; steps < kStepsPerTurn && !session_state.quit_requested &&
                        !session_state.print_screen_requested &&
                        port_rx_ready(line_settings.port) && !key_waiting();
         ++steps)
      terminal_step();
    if (session_state.print_screen_requested) print_screen();
    if (mouse_any_button()) mouse_poll();
    if (!session_state.quit_requested && !input_waiting() && carrier_settled(grace_turns))
      idle_until_event();
  }
}
