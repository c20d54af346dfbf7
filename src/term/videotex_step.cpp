// The Videotex step: the connection indicator, at most one key and one
// received byte.
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "term/step_preamble.h"
#include "term/terminal.h"
#include "term/videotex_frame.h"
#include "term/videotex_page.h"
#include "term/videotex_state.h"

namespace {

constexpr uint8_t kIndicatorAttr = 0x70;
constexpr uint8_t kLastSilentByte = 0x04;  // NUL, SOH, STX, ETX and EOT

void show_connection_indicator() {
  const uint8_t letter = carrier_flag && *carrier_flag ? 'C' : 'F';
  uint8_t* cell = videotex_cell(kVideotexLastCol - 1, 0);
  if (!cell || cell[0] == letter) return;
  cell[0] = letter;
  cell[1] = kIndicatorAttr;
}

// Returns true when the key ends the step.
bool handle_key(KeyCode key) {
  if (videotex_translate_key(key)) return true;
  if (key >= 256) {
    emulator_command(key);
    return true;
  }
  if (key >= 128) return false;  // no Minitel code for it
  send_typed_char(static_cast<uint8_t>(key));
  if (local_echo && key > 31) videotex_output(static_cast<uint8_t>(key));
  return false;
}

}  // namespace

void videotex_step() {
  show_connection_indicator();
  if (key_waiting() && handle_key(get_key())) return;
  uint8_t byte;
  if (take_received_byte(byte)) videotex_received_byte(byte);
}

void videotex_received_byte(uint8_t byte) {
  log_received_byte(byte);
  if (byte <= kLastSilentByte) return;
  auto_start_feed(byte);
  videotex_receive(byte);
}
