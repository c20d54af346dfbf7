// Keys as the escape sequences that BBS software expects.
#include <initializer_list>

#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "term/ansi.h"
#include "term/ansi_state.h"
#include "term/terminal.h"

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
