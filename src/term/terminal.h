// Emulator dispatch, the TTY emulator, the screen sink, the download
// auto-start detectors and 7-bit folding.
#pragma once
#include <cstdint>

#include "base/fold_ascii.h"
#include "base/session.h"
#include "capture/backlog.h"
#include "input/keyboard.h"
#include "screen/cells.h"
#include "serial/line_settings.h"

// Sets session_state.emulation and what goes with it (the erase attribute,
// the Videotex palette): 0 TTY, 1 ANSI, 2 VIDEOTEX, 3 QNX, others TTY.
void set_terminal_mode(uint8_t start_terminal);
// The terminal type a server is told for the running emulation ("ANSI"),
// and for emulation 0 TTY .. 3 QNX.
const char* terminal_type_name();
const char* terminal_type_name_of(int emulation);
// The start emulation and the answer-back text from the settings record.
void apply_terminal_settings();

extern uint8_t cr_adds_lf;
extern uint8_t destructive_motion;
// Kept in the screen state, whose cursor shape follows it.
extern uint8_t& insert_mode;
extern uint8_t doorway_mode;

struct AutoStartDetector {
  const uint8_t* pattern;
  uint8_t length;
  uint8_t index;
  uint8_t restart;
  uint16_t disabled;
  void (*action)();
};
extern AutoStartDetector zok_detector;
extern AutoStartDetector zmodem_detector;
void detector_feed(AutoStartDetector& detector, uint8_t byte);
// The bytes that start a match: CR for ZOK, ZPAD for ZMODEM.
constexpr uint8_t kZokStartByte = 0x0D;
constexpr uint8_t kZmodemStartByte = '*';
// Every emulator feeds each received byte here: the ZOK detector, then the
// ZMODEM detector. Inline, so that every caller has the same quick exit:
// one test serves both detectors for the bytes that start no match while
// neither is inside one.
void auto_start_feed_both(uint8_t byte);
// Neither detector is inside a match: only a start byte can change them.
inline bool auto_start_idle() {
  return (zok_detector.index | zmodem_detector.index) == 0;
}
inline void auto_start_feed(uint8_t byte) {
  if (auto_start_idle() && byte != kZokStartByte && byte != kZmodemStartByte) return;
  auto_start_feed_both(byte);
}

void terminal_step();
void tty_step();
// The steps of the other emulators, run by terminal_step.
void ansi_step();
void videotex_step();
void qnx_step();

void screen_sink(uint8_t byte);
// A byte the sink draws as a glyph (none of its controls: not ENQ, BEL,
// BS, TAB, LF, CR or space), without its dispatch. Inline for the common
// case: no insert mode, the cursor inside the row.
void screen_sink_glyph_anywhere(uint8_t byte);
inline void screen_sink_glyph(uint8_t byte) {
  if (!insert_mode && put_char_inside_row(byte)) {
    backlog_store(byte);
    return;
  }
  screen_sink_glyph_anywhere(byte);
}
// The auxiliary terminal's copy of each received byte and its keys to the
// line. Run for every byte: with no auxiliary terminal, one test.
void aux_echo_to_terminal(uint8_t byte);
void aux_relay_from_terminal();
inline void aux_echo(uint8_t byte) {
  if (session_state.aux_port != 0) aux_echo_to_terminal(byte);
}
inline void aux_relay() {
  if (session_state.aux_port != 0) aux_relay_from_terminal();
}
void show_doorway_on();
void show_doorway_off();
