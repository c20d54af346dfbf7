// The byte dispatch of the ANSI parser: ground, after ESC, and inside a
// control sequence.
#include <array>

#include "screen/screen.h"
#include "sound/music.h"
#include "term/ansi_state.h"
#include "term/terminal.h"

namespace {

constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kDc2 = 0x12;
constexpr uint8_t kCsi = 0x9B;
constexpr uint8_t kDel = 0x7F;
constexpr uint8_t kFullBlock = 0xDB;

// The final bytes of the control sequences this emulator knows.
constexpr auto kFinalBytes = [] {
  std::array<bool, 256> table{};
  for (const char* p = "@ABCDEFGHJKLMPSTZ`adefhlmnrsu"; *p; ++p)
    table[static_cast<uint8_t>(*p)] = true;
  return table;
}();

bool is_final_byte(uint8_t byte) {
  return kFinalBytes[byte];
}

// Inside ESC [ ... : returns true when the byte was taken by the sequence.
bool sequence_byte(uint8_t byte) {
  AnsiState& a = ansi_state;
  if (byte == 'M' && a.parser_state == 2 && ansi_music_active) {
    a.parser_state = 0;
    ansi_collect_and_play_tune();
    return true;
  }
  if (is_final_byte(byte)) {
    const int final_index = a.parser_state;
    a.sequence[final_index] = byte;
    a.parser_state = 0;
    ansi_execute_sequence(final_index);
    return true;
  }
  // The last cell is kept for the final byte; a longer sequence is
  // abandoned and this byte shown as text.
  if (a.parser_state < kAnsiSequenceSize - 1) {
    a.sequence[a.parser_state++] = byte;
    return true;
  }
  a.parser_state = 0;
  return false;
}

}  // namespace

void ansi_show_glyph(uint8_t byte) {
  if (ansi_state.graphics_set && byte >= 0x60 && byte <= 0x7E) byte = dec_graphics_glyph(byte);
  screen_sink(byte);
}

void ansi_parse_byte(uint8_t byte) {
  AnsiState& a = ansi_state;
  if (ansi_end_of_file_filter(byte)) return;
  // Text in the ground state, most of what a server sends: no control
  // byte, no sequence, no pending designation, straight to the screen.
  if (byte > ' ' && a.parser_state == 0 && !a.designation_pending && byte != kDel && byte != kCsi) {
    ansi_show_glyph(byte);
    return;
  }
  if (a.designation_pending) {
    if (byte == '0' || byte == 'A' || byte == 'B') {
      a.graphics_set = byte == '0' ? 1 : 0;
      a.designation_pending = 0;
      return;
    }
  }
  switch (byte) {
    case kFormFeed:
      if (ansi_music_active) {
        clear_terminal(screen_state.text_attr);
        return;
      }
      break;
    case kDc2:
      if (a.parser_state >= 1) {
        a.parser_state = 0;
        screen_sink(kFullBlock);
        return;
      }
      break;
    case kAnsiEsc:
      a.sequence[0] = kAnsiEsc;
      a.parser_state = 1;
      return;
    case kCsi:
      a.sequence[0] = kAnsiEsc;
      a.sequence[1] = '[';
      a.parser_state = 2;
      return;
    case kDel:
      screen_sink(0x08);
      return;
    default:
      break;
  }
  if (a.parser_state == 1) {
    if (ansi_escape_byte(byte)) return;
  } else if (a.parser_state >= 2) {
    if (sequence_byte(byte)) return;
  }
  // An ESC followed by a byte of no escape is dropped and the byte shown.
  a.parser_state = 0;
  ansi_show_glyph(byte);
}
