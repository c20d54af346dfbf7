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

void start_escape() {
  ansi_state.sequence[0] = kAnsiEsc;
  ansi_state.parser_state = 1;
}

void end_sequence(uint8_t final_byte) {
  AnsiState& a = ansi_state;
  const int final_index = a.parser_state;
  a.sequence[final_index] = final_byte;
  a.parser_state = 0;
  ansi_execute_sequence(final_index, ansi_sequence_params(final_index));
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
    end_sequence(byte);
    return true;
  }
  // The last cell is kept for the final byte; a longer sequence is
  // abandoned and this byte shown as text.
  if (a.parser_state < kAnsiSequenceSize - 1) {
    ansi_store_parameter_byte(byte);
    return true;
  }
  a.parser_state = 0;
  return false;
}

// Every byte in every state: the SAUCE filter, a pending designation, the
// controls that act in any state, then the byte in its state.
void parse_any_byte(uint8_t byte) {
  AnsiState& a = ansi_state;
  if (ansi_end_of_file_filter(byte)) return;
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
      start_escape();
      return;
    case kCsi:
      ansi_start_sequence();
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

// What the common bytes do in the ground state and inside a sequence
// while neither the SAUCE filter nor a designation waits; every other byte
// goes to parse_any_byte.
enum ByteClass : uint8_t {
  kAnyByte,
  kGlyph,
  kSinkControl,  // a control the screen sink handles (CR, LF, BS, space...)
  kEscape,
  kParameter,
  kFinal,
};

struct ByteClasses {
  std::array<ByteClass, 256> ground{};
  std::array<ByteClass, 256> sequence{};
};

constexpr ByteClasses kByteClasses = [] {
  ByteClasses classes;
  for (int byte = 0; byte < 256; ++byte) {
    if (byte > ' ' && byte != kDel && byte != kCsi) classes.ground[byte] = kGlyph;
    if (byte >= 1 && byte <= ' ' && byte != kFormFeed && byte != kDc2 && byte != 0x1A &&
        byte != kAnsiEsc)
      classes.ground[byte] = kSinkControl;
    if (byte >= '0' && byte <= '?') classes.sequence[byte] = kParameter;
    if (kFinalBytes[byte] && byte != 'M') classes.sequence[byte] = kFinal;
  }
  classes.ground[kAnsiEsc] = kEscape;
  return classes;
}();

}  // namespace

void ansi_show_glyph(uint8_t byte) {
  screen_sink(ansi_glyph(byte));
}

// A few tests on the byte's class rather than one jump through a table:
// the jump's target changes with nearly every byte of art (text, ESC, '[',
// digits, final) and was guessed wrong far more often. Always inlined, so
// that the program's step and the benchmark run it the same way.
[[gnu::always_inline]] void ansi_parse_byte(uint8_t byte) {
  AnsiState& a = ansi_state;
  if (ansi_end_of_file_watching || a.designation_pending) {
    parse_any_byte(byte);
    return;
  }
  const uint8_t state = a.parser_state;
  if (state >= 2) {
    const ByteClass c = kByteClasses.sequence[byte];
    // The last cell of the sequence is kept for its final byte.
    if (c == kParameter && state < kAnsiSequenceSize - 1) {
      ansi_store_parameter_byte(byte);
      return;
    }
    if (c == kFinal) {
      end_sequence(byte);
      return;
    }
  } else if (state == 0) {
    const ByteClass c = kByteClasses.ground[byte];
    if (c == kGlyph) {
      screen_sink_glyph(ansi_glyph(byte));
      return;
    }
    if (c == kEscape) {
      start_escape();
      return;
    }
    if (c == kSinkControl) {
      screen_sink(byte);
      return;
    }
  } else if (byte == '[') {
    ansi_start_sequence();
    return;
  }
  parse_any_byte(byte);
}
