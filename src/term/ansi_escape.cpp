// ESC followed by one byte: the escapes that are not control sequences,
// the VT100 alignment test (ESC # 8), and the DEC special graphics set
// shown with code-page-437 glyphs.

#include <array>

#include "base/timing.h"
#include "capture/log_file.h"
#include "config/config_block.h"
#include "input/keyboard.h"
#include "pc/cp437.h"
#include "screen/cells.h"
#include "screen/mouse_hooks.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"
#include "serial/serial_links.h"
#include "term/ansi_state.h"
#include "term/terminal.h"

namespace {

constexpr KeyCode kAltC = 1046;
constexpr uint16_t kAlignmentWaitMs = 100;
constexpr uint16_t kV23EscapeGapMs = 180;

// The byte after ESC # or ESC 9 is taken whether or not it came in time: a
// queue still empty reads as 0. A byte that came is logged, as every byte
// the emulator takes but NUL; the 0 of an empty queue never came.
uint8_t take_line_byte_or_zero() {
  const int port = line_settings.port;
  if (!port_rx_ready(port)) return 0;
  const uint8_t byte = port_get(port);
  if (byte != 0 && log_state == 1) log_byte(byte);
  return byte;
}

void restore_and_forget_cursor() {
  ansi_restore_cursor();
  ansi_state.saved = AnsiSavedCursor{0, 0, config.terminal_attr, 0};
}

void channel_reversal_request() {
  delay_ms(kV23EscapeGapMs);
  const uint8_t byte = take_line_byte_or_zero();
  // Only a V23 line has a channel to reverse: elsewhere the modem commands
  // of the reversal would break the call.
  if (byte != 'l' || !line_settings.v23_active) return;
  const uint8_t next = server_inversion_request();
  if (next != 0) port_unget(line_settings.port, next);
}

}  // namespace

bool ansi_escape_byte(uint8_t byte) {
  AnsiState& a = ansi_state;
  if (byte == '[') {
    ansi_start_sequence();
    return true;
  }
  a.parser_state = 0;
  switch (byte) {
    case '#':
      delay_ms(kAlignmentWaitMs);
      if (take_line_byte_or_zero() == '8') ansi_alignment_test();
      return true;
    case '(':
      a.designation_pending = 1;
      return true;
    case '7':
      ansi_save_cursor();
      return true;
    case '8':
      restore_and_forget_cursor();
      return true;
    case '9':
      channel_reversal_request();
      return true;
    case 'c':
      run_command_key(kAltC);
      return true;
    case 'E':
      ansi_cursor_down(1);
      goto_xy(0, screen_state.cursor_row);
      return true;
    case 'M':
      ansi_cursor_up(1);
      return true;
    default:
      return false;
  }
}

// ESC # 8: the VT100 screen alignment test.
void ansi_alignment_test() {
  {
    MousePointerOff pointer_off;
    // The whole screen, status row included.
    fill_cells(0, screen_cells(), 'E', 7);
  }
  put_text_at(22, 15, "  séquence test écran vt100 reçue  "_cp437, 0x70);
}

// The DEC special graphics set shown with code-page-437 glyphs.
namespace {

constexpr uint8_t kDecGlyph[0x7F - 0x60] = {
    0x04, 0xDE, 0xA8, 0xA8, 0xA8, 0xA8, 0xF8, 0xF1,  // ` a b c d e f g
    0xA8, 0xA8, 0xD9, 0xBF, 0xDA, 0xC0, 0xC5, 0x7E,  // h i j k l m n o
    0x2D, 0xC4, 0xC4, 0xC4, 0xC3, 0xB4, 0xC1, 0xC2,  // p q r s t u v w
    0xB3, 0xF3, 0xF2, 0xE3, 0xD8, 0x9C, 0xF9,        // x y z { | } ~
};

constexpr uint8_t dec_glyph(uint8_t byte) {
  if (byte < 0x60 || byte > 0x7E) return byte;
  return kDecGlyph[byte - 0x60];
}

}  // namespace

uint8_t dec_graphics_glyph(uint8_t byte) {
  return dec_glyph(byte);
}

// A table rather than a test: text mixes letters with block glyphs, and a
// range test on every byte would be a branch the processor guesses wrong.
constexpr std::array<std::array<uint8_t, 256>, 2> kAnsiGlyphs = [] {
  std::array<std::array<uint8_t, 256>, 2> table{};
  for (int byte = 0; byte < 256; ++byte) {
    table[0][byte] = static_cast<uint8_t>(byte);  // text runs show the bytes themselves
    table[1][byte] = dec_glyph(static_cast<uint8_t>(byte));
  }
  return table;
}();
