// ALT-D: the companion dialer module when there is one, else the dialing
// directory. ALT-G: the line's own call placed again.
#include "base/session.h"
#include "core/commands_actions.h"
#include "screen/mouse.h"
#include "screen/mouse_hooks.h"
#include "screen/screen.h"
#include "serial/companion_module.h"
#include "serial/dialing_directory.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "term/terminal.h"
#include "term/videotex_page.h"

namespace {

constexpr uint8_t kEnq = 0x05;

// The module's text is shown as if received; nothing goes to the line, so
// an ENQ in it must not send the answer-back.
void show_dial_command_text() {
  for (int i = 0; i < kDialCommandSize && dial_command_buffer[i] != '\0'; ++i) {
    const auto byte = static_cast<uint8_t>(dial_command_buffer[i]);
    if (session_state.emulation == Emulation::kVideotex)
      videotex_show_char(byte);
    else if (byte != kEnq || session_state.emulation == Emulation::kTty)
      screen_sink(byte);
  }
}

}  // namespace

void call_a_number() {
  const bool mouse = mouse_pointer_in_use();
  if (mouse) mouse_pointer_hide();
  if (run_companion())
    show_dial_command_text();
  else
    directory_dialog();
  if (mouse) {
    mouse_init();
    mouse_pointer_move_to(screen_state.max_col, static_cast<uint8_t>(screen_state.max_row - 1));
    mouse_pointer_show();
  }
}

void call_line_again() {
  if (!port_line_can_call_again(line_settings.port)) return error_beep();
  port_backend(line_settings.port)->call_again();
}
