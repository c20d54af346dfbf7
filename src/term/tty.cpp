// The plain TTY emulator: keys to the line, received bytes to the screen.
#include <algorithm>
#include <array>

#include "base/timing.h"
#include "capture/backlog.h"
#include "capture/log_file.h"
#include "input/keyboard.h"
#include "screen/cells.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"
#include "term/line_text.h"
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

// Bytes a glyph run may hold: the glyphs of the sink that start no
// download match.
constexpr auto kRunBytes = [] {
  std::array<bool, 256> accepted{};
  for (int byte = kSpace + 1; byte < 256; ++byte) accepted[byte] = byte != kZmodemStartByte;
  return accepted;
}();
constexpr auto kAsciiRunBytes = [] {
  std::array<bool, 256> accepted = kRunBytes;
  for (int byte = 0x80; byte < 256; ++byte) accepted[byte] = false;
  return accepted;
}();
constexpr size_t kLongestRun = 256;

// The glyphs that follow a glyph on a busy line are taken as one run. No
// key, host event or interrupt comes in between them (those come in at
// service points, and taking queued bytes reaches none), so the run logs,
// shows and stores what one step per byte would. The auxiliary terminal
// keeps one step per byte: its relay runs once a step.
void take_glyph_run() {
  if (insert_mode || session_state.aux_port != 0 || !auto_start_idle()) return;
  const size_t room = std::min<size_t>(glyph_room_inside_row(), kLongestRun);
  if (room == 0) return;
  uint8_t run[kLongestRun];
  const size_t taken =
      port_get_run(line_settings.port, run, room, run_bytes_for_line(kRunBytes, kAsciiRunBytes));
  if (log_state == 1) log_bytes(run, taken);
  put_glyphs_inside_row(run, static_cast<unsigned>(taken));
  backlog_store_run(run, taken);
}

}  // namespace

void tty_step() {
  if (key_waiting() && command_or_typed_key(get_key())) return;

  uint8_t byte;
  if (!take_received_byte(byte)) return;
  if (line_text_byte_needs_decoding(byte) &&
      !decode_line_byte(byte, [](uint8_t glyph) { screen_sink_glyph(glyph); }))
    return;
  note_received_byte(byte);

  if (line_settings.v23_active && byte == kEsc) {
    v23_escape();
    return;
  }
  // Above the space every byte is a glyph to the sink: most of the text
  // skips its dispatch.
  if (byte > kSpace) {
    screen_sink_glyph(byte);
    take_glyph_run();
  } else {
    screen_sink(byte);
  }
  if (byte == kFormFeed) clear_terminal(screen_state.text_attr);
}
