// The plain TTY emulator: keys to the line, received bytes to the screen.
#include "base/timing.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"
#include "term/step_preamble.h"
#include "term/terminal.h"

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kSpace = 0x20;
constexpr uint16_t kV23EscapeGapMs = 180;

// The byte after an escape is taken whether or not it came: a queue that
// is still empty reads as 0.
uint8_t take_line_byte_or_zero() {
  const int port = line_settings.port;
  return port_rx_ready(port) ? port_get(port) : 0;
}

// On a V23 line ESC starts a Minitel protocol sequence, never shown. Only
// ESC '9' 'l' (the server asks for the channel reversal) does something.
void v23_escape() {
  delay_ms(kV23EscapeGapMs);
  if (take_line_byte_or_zero() != '9') return;
  delay_ms(kV23EscapeGapMs);
  if (take_line_byte_or_zero() != 'l') return;
  // The byte read once the channel is reversed is ordinary text: put it
  // back so that the next step treats it like any other.
  const uint8_t next = server_inversion_request();
  if (next != 0) port_unget(line_settings.port, next);
}

}  // namespace

void tty_step() {
  if (key_waiting() && command_or_typed_key(get_key())) return;

  uint8_t byte;
  if (!take_received_byte(byte)) return;
  note_received_byte(byte);

  if (line_settings.v23_active && byte == kEsc) {
    v23_escape();
    return;
  }
  // Above the space every byte is a glyph to the sink: most of the text
  // skips its dispatch.
  if (byte > kSpace)
    screen_sink_glyph(byte);
  else
    screen_sink(byte);
  if (byte == kFormFeed) clear_terminal(screen_state.text_attr);
}
