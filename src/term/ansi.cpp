// ANSI-BBS emulator: its record and the resets of the command keys, the
// step, the keys as BBS software expects them, and the receive speed.
#include "term/ansi.h"

#include <array>
#include <cstdint>
#include <initializer_list>

#include "input/keyboard.h"
#include "pc/uart.h"
#include "screen/cells.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "serial/serial_links.h"
#include "term/ansi_state.h"
#include "term/line_text.h"
#include "term/step_preamble.h"
#include "term/terminal.h"

AnsiState ansi_state;

void ansi_reset_scroll_region() {
  ScreenState& s = screen_state;
  s.scroll_top = s.window_top;
  s.bottom_row = static_cast<uint8_t>(terminal_last_row());
}

namespace {
void reset_parser() {
  ansi_state.parser_state = 0;
  ansi_state.designation_pending = 0;
  ansi_state.graphics_set = 0;
  ansi_state.origin_mode = 0;
  insert_mode = 0;
  ansi_end_of_file_reset();
  ansi_reset_scroll_region();
}
}  // namespace

void ansi_reset_on_select() {
  reset_parser();
  ansi_state.application_cursor_keys = 0;
  set_cursor_visible(true);
}

void ansi_reset_on_clear() {
  reset_parser();
  screen_state.wrap_mode = 1;
  set_cursor_visible(true);
}

// The ANSI step: at most one key, then a received byte and the run of
// bytes queued behind it that may come in the same step.
namespace {

void send_typed(KeyCode key) {
  const uint8_t sent = send_typed_char(static_cast<uint8_t>(key));
  if (local_echo) screen_sink(sent);
}

// DoorWay: every key without a character goes out as NUL and its scan
// code; only ALT-= is kept, to leave the mode.
bool doorway_key(KeyCode key) {
  if (key == kKeyAltEquals) {
    doorway_mode = 0;
    redraw_status_line();
    show_doorway_off();
    return true;
  }
  if (key >= 256) {
    port_put(line_settings.port, 0x00);
    port_put(line_settings.port, last_scan_code);
    return true;
  }
  send_typed(key);
  return false;
}

// Returns true when the key ends the step.
bool handle_key(KeyCode key) {
  if (doorway_mode) return doorway_key(key);
  if (ansi_translate_key(key)) return true;
  if (key >= 256) {
    run_command_key(key);
    return true;
  }
  send_typed(key);
  return false;
}

}  // namespace

void ansi_step() {
  if (key_waiting() && handle_key(get_key())) return;
  uint8_t byte;
  if (!take_received_byte(byte)) return;
  if (line_text_byte_needs_decoding(byte) && !decode_line_byte(byte, ansi_show_decoded_glyph))
    return;
  ansi_receive(byte);
  if (!ansi_run_may_follow()) return;
  uint8_t run[kAnsiLongestRun];
  ansi_receive_run(run, port_get_run(line_settings.port, run, sizeof run,
                                     run_bytes_for_line(kAnsiRunBytes, kAnsiAsciiRunBytes)));
}

// Keys as the escape sequences that BBS software expects.
namespace {

constexpr uint8_t E = kAnsiEsc;

void send(std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) port_put(line_settings.port, b);
}

// Cursor keys: ESC [ x, or ESC O x with application cursor keys.
void send_cursor(uint8_t final) {
  send({E, ansi_state.application_cursor_keys ? uint8_t{'O'} : uint8_t{'['}, final});
}

}  // namespace

bool ansi_translate_key(KeyCode key) {
  if (key >= kKeyF1 && key <= kKeyF1 + 3) {
    const int i = key - kKeyF1;
    if (ansi_state.application_cursor_keys)
      send({E, 'O', static_cast<uint8_t>('P' + i)});
    else
      send({E, static_cast<uint8_t>('1' + i)});
    return true;
  }
  if (key >= kKeyF1 + 4 && key <= kKeyF1 + 9) {
    // F5..F9 send ESC 5..ESC 9, F10 ESC 0.
    const int i = key - kKeyF1;
    send({E, static_cast<uint8_t>(i == 9 ? '0' : '1' + i)});
    return true;
  }
  if (key >= kKeyShiftF1 && key <= kKeyShiftF1 + 9) {
    static constexpr uint8_t kShiftedF[10] = {'!', '@', '#', '$', '%', '^', '&', '*', '(', ')'};
    send({E, kShiftedF[key - kKeyShiftF1]});
    return true;
  }
  switch (key) {
    case kKeyHome:
      send({E, '[', 'H'});
      return true;
    case kKeyEnd:
      send({E, '[', 'K'});
      return true;
    case kKeyUp:
      send_cursor('A');
      return true;
    case kKeyDown:
      send_cursor('B');
      return true;
    case kKeyLeft:
    case kKeyRight:
      send_cursor(key == kKeyLeft ? 'D' : 'C');
      // The server echoes the motion as BS or space: that echo must not erase.
      destructive_motion = 0;
      return true;
    case kKeyIns:
      insert_mode = insert_mode ? 0 : 1;
      send({E, '[', '4', insert_mode ? uint8_t{'h'} : uint8_t{'l'}});
      set_cursor_visible(true);
      return true;
    case kKeyDel:
      send({0x7F});
      return true;
    case kKeyCtrlPgDn:
      send({E, '[', 'H', E, '[', '2', 'J'});
      return true;
    case kKeyCtrlHome:
      send({E, '[', 'L'});
      return true;
    case kKeyCtrlPgUp:
      send({E, '[', 'M'});
      return true;
    case '[':
      // Typed by hand, '[' starts no sequence of ours: forget any pending one.
      ansi_state.parser_state = 0;
      return false;
    default:
      return false;
  }
}

// CSI Ps1 ; Ps2 * r: BBS software plays its ANSI animations at the speed
// of a modem line; received bytes are then shown no faster than that.
namespace {

// Ps2 1..11; 0 is no limit.
constexpr std::array<uint32_t, 12> kSpeeds = {0,    300,   600,   1200,  2400,  4800,
                                              9600, 19200, 38400, 57600, 76800, 115200};

}  // namespace

void ansi_set_receive_speed(int count) {
  const AnsiState& a = ansi_state;
  // Ps1 0 and 1 name the line from the host; the others (its other
  // direction, a printer) have nothing to pace here.
  if (a.params[0] > 1) return;
  const int code = count >= 2 ? a.params[1] : 0;
  if (code < 0 || code >= static_cast<int>(kSpeeds.size())) return;
  pc::uart(line_settings.port).set_receive_pace(kSpeeds[static_cast<size_t>(code)]);
}
