// The byte dispatch of the ANSI parser: ground, after ESC, and inside a
// control sequence.
// The parameters of a control sequence are read here too.

#include <algorithm>
#include <array>

#include "base/session.h"
#include "capture/backlog.h"
#include "capture/log_file.h"
#include "screen/cells.h"
#include "screen/screen.h"
#include "sound/music.h"
#include "term/ansi.h"
#include "term/ansi_state.h"
#include "term/step_preamble.h"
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
  if (is_final_byte(byte) || (a.param_intermediate && byte >= 0x40 && byte <= 0x7E)) {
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
// that the program's step and the benchmark run it the same way; others
// call it through ansi_parse_byte.
[[gnu::always_inline]] static inline void parse_byte(uint8_t byte) {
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

void ansi_parse_byte(uint8_t byte) {
  parse_byte(byte);
}

void ansi_receive(uint8_t byte) {
  // NUL fills the gaps of door games and art; it is never shown, but inside
  // a SAUCE record it is one of the record's bytes.
  if (byte == 0x00) {
    if (ansi_end_of_file_watching) ansi_end_of_file_count_nul();
    return;
  }
  note_received_byte(byte);
  parse_byte(byte);
}

constexpr std::array<bool, 256> kAnsiRunBytes = [] {
  std::array<bool, 256> accepted;
  accepted.fill(true);
  for (const uint8_t byte :
       {uint8_t{'#'}, uint8_t{'9'}, uint8_t{'c'}, uint8_t{'\r'}, uint8_t{kZmodemStartByte},
        uint8_t{0x07}, uint8_t{0x05}, uint8_t{0x1A}, uint8_t{'M'}, uint8_t{'n'}})
    accepted[byte] = false;
  return accepted;
}();

constexpr std::array<bool, 256> kAnsiAsciiRunBytes = [] {
  std::array<bool, 256> accepted = kAnsiRunBytes;
  for (int byte = 0x80; byte < 256; ++byte) accepted[byte] = false;
  return accepted;
}();

void ansi_show_decoded_glyph(uint8_t glyph) {
  if (ansi_state.parser_state == 0 && !ansi_state.designation_pending) screen_sink_glyph(glyph);
}

bool ansi_run_may_follow() {
  return session_state.emulation == Emulation::kAnsi && session_state.aux_port == 0 &&
         auto_start_idle() && !ansi_end_of_file_watching;
}

namespace {

// The ground-state bytes a text run holds: the glyphs, and the space while
// it writes a blank (it then does what a glyph does; both glyph sets show
// it as itself).
struct TextRunBytes {
  std::array<bool, 256> with_space{}, without_space{};
};
constexpr TextRunBytes kTextRunBytes = [] {
  TextRunBytes bytes;
  for (int byte = 0; byte < 256; ++byte)
    bytes.with_space[byte] = bytes.without_space[byte] = kByteClasses.ground[byte] == kGlyph;
  bytes.with_space[' '] = true;
  return bytes;
}();

const std::array<bool, 256>& text_run_bytes() {
  return destructive_motion ? kTextRunBytes.with_space : kTextRunBytes.without_space;
}

// Insert mode: each glyph is inserted, each space written over the cell
// under the cursor (the screen sink inserts no blank for it).
void insert_text(const uint8_t* bytes, const uint8_t* glyphs, size_t count) {
  for (size_t at = 0; at < count;) {
    size_t end = at;
    while (end < count && bytes[end] != ' ') ++end;
    insert_glyphs_inside_row(glyphs + at, static_cast<unsigned>(end - at));
    at = end;
    while (end < count && bytes[end] == ' ') ++end;
    put_glyphs_inside_row(glyphs + at, static_cast<unsigned>(end - at));
    at = end;
  }
}

// Ground-state text from the start of `bytes`, as much as the row takes:
// logged, drawn and stored as the screen sink would one byte at a time.
size_t show_text_run(const uint8_t* bytes, size_t count) {
  const size_t room = std::min<size_t>({glyph_room_inside_row(), count, kAnsiLongestRun});
  const std::array<bool, 256>& in_run = text_run_bytes();
  size_t n = 0;
  while (n < room && in_run[bytes[n]]) ++n;
  // The plain set shows each byte as itself.
  const uint8_t* glyphs = bytes;
  uint8_t dec_glyphs[kAnsiLongestRun];
  if (ansi_state.graphics_set != 0) {
    for (size_t i = 0; i < n; ++i) dec_glyphs[i] = kAnsiGlyphs[1][bytes[i]];
    glyphs = dec_glyphs;
  }
  if (log_state == 1) log_bytes(bytes, n);
  if (insert_mode)
    insert_text(bytes, glyphs, n);
  else
    put_glyphs_inside_row(glyphs, static_cast<unsigned>(n));
  // Most runs of art are a glyph or two between colour changes: those go
  // into the back-log without a copy call.
  if (n <= 2) {
    for (size_t i = 0; i < n; ++i) backlog_store(glyphs[i]);
  } else {
    backlog_store_run(glyphs, n);
  }
  return n;
}

bool is_digit(uint8_t byte) {
  return byte >= '0' && byte <= '9';
}

// A whole control sequence at the start of `bytes`, ESC [ then digits and
// ';' only, then a final byte, run in one go from the ground state: the
// record ends as the byte-by-byte path leaves it. 0 for any other
// sequence (the byte path takes it) or one the run cuts; the bytes and
// parameters then stored in the record are those the byte path, starting
// the sequence again, stores there too. Stored straight into the record:
// parameters gathered aside and copied over as one block made the
// processor wait for the small stores before it (a tenth of the time).
size_t run_plain_sequence(const uint8_t* bytes, size_t count) {
  if (count < 3 || bytes[1] != '[') return 0;
  AnsiState& a = ansi_state;
  a.sequence[0] = kAnsiEsc;
  a.sequence[1] = '[';
  int16_t* const params = a.params;
  for (int k = 0; k < 5; ++k) params[k] = 0;
  int16_t value = 0;
  uint8_t fields = 0, digits = 0, digits_before = 0;
  size_t pos = 2;
  // Parameter bytes are stored up to the cell before the sequence's last,
  // which is kept for the final byte.
  const size_t last = std::min<size_t>(count, kAnsiSequenceSize - 1u);
  for (; pos < last; ++pos) {
    const uint8_t byte = bytes[pos];
    if (is_digit(byte)) {
      a.sequence[pos] = byte;
      const int next = value * 10 + (byte - '0');
      value = static_cast<int16_t>(next > kAnsiLargestParameter ? kAnsiLargestParameter : next);
      digits = 1;
    } else if (byte == ';') {
      a.sequence[pos] = byte;
      if (fields < 4) params[fields++] = value;
      digits_before = digits;
      digits = 0;
      value = 0;
    } else {
      break;
    }
  }
  if (pos >= count || kByteClasses.sequence[bytes[pos]] != kFinal) return 0;
  a.sequence[pos] = bytes[pos];
  a.param_value = value;
  a.param_fields = fields;
  a.param_digits = digits;
  a.param_digits_before = digits_before;
  a.param_other = 0;
  a.param_intermediate = 0;
  a.parser_state = 0;
  if (log_state == 1) log_bytes(bytes, pos + 1);
  // The count as ansi_sequence_params gives it, from the values at hand.
  params[fields] = value;
  const int params_count =
      fields == 4 ? 4 : fields + (digits || (fields > 0 && digits_before) ? 1 : 0);
  // Colour changes, most of the sequences of art, without the dispatch
  // (no intermediate byte here: the final byte alone names the sequence).
  if (bytes[pos] == 'm')
    ansi_select_graphic_rendition(params_count);
  else
    ansi_execute_sequence(static_cast<int>(pos), params_count);
  return pos + 1;
}

}  // namespace

// The detectors are idle and no run byte can start them, so each byte goes
// to the log and the parser only.
void ansi_receive_run(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count;) {
    const AnsiState& a = ansi_state;
    if (a.parser_state == 0 && !a.designation_pending) {
      size_t taken = 0;
      if (text_run_bytes()[bytes[i]])
        taken = show_text_run(bytes + i, count - i);
      else if (bytes[i] == kAnsiEsc)
        taken = run_plain_sequence(bytes + i, count - i);
      i += taken;
      if (taken > 0) continue;
    }
    const uint8_t byte = bytes[i++];
    if (byte == 0x00) continue;  // not watching for the end of a file: nothing
    if (log_state == 1) log_byte(byte);
    parse_byte(byte);
  }
}

void ansi_receive_bytes(const uint8_t* bytes, size_t count) {
  for (size_t at = 0; at < count;) {
    ansi_receive(bytes[at++]);
    if (!ansi_run_may_follow()) continue;
    const size_t longest = std::min(count - at, kAnsiLongestRun);
    size_t run = 0;
    while (run < longest && kAnsiRunBytes[bytes[at + run]]) ++run;
    ansi_receive_run(bytes + at, run);
    at += run;
  }
}

// Parameters of a control sequence: up to four. A parameter is read to its
// last digit: BBS software sizes the screen with ESC [ 255 B ESC [ 255 C and
// a position report, and a count cut to two digits gave it 26 columns.
namespace {
constexpr int kLargestValue = kAnsiLargestParameter;
}  // namespace

int ansi_parse_params(const uint8_t* sequence, int final_index, int16_t params[4]) {
  for (int i = 0; i < 4; ++i) params[i] = 0;
  int pos = 2;  // after ESC [
  int count = 0;
  while (count < 4 && pos < final_index) {
    const uint8_t first = sequence[pos];
    if (first == ';') {
      // An empty parameter is a missing one: 0.
      ++count;
      ++pos;
      continue;
    }
    int value = first - '0';
    ++pos;
    while (pos < final_index && is_digit(sequence[pos])) {
      value = value * 10 + (sequence[pos] - '0');
      // Clamped both ways: a first byte below '0' starts the value negative.
      if (value > kLargestValue) value = kLargestValue;
      if (value < -kLargestValue) value = -kLargestValue;
      ++pos;
    }
    params[count++] = static_cast<int16_t>(value);
    // Anything but ';' after the digits ends the parameters.
    if (pos >= final_index || sequence[pos] != ';') break;
    ++pos;
    // A ';' before the final byte still announces a (missing) parameter.
    if (pos >= final_index && count < 4) ++count;
  }
  return count;
}

// The parameters come out as ansi_parse_params reads them at the end: a
// run of digits is one parameter, a ';' where a parameter may start is an
// empty one, and a ';' right after digits announces the next. Kept out of
// line: the byte dispatch, which calls it, is then small enough to be
// inlined into the step (measured: a tenth of the step's time).
[[gnu::noinline]] void ansi_store_parameter_byte(uint8_t byte) {
  AnsiState& a = ansi_state;
  a.sequence[a.parser_state++] = byte;
  if (is_digit(byte)) {
    const int value = a.param_value * 10 + (byte - '0');
    a.param_value = static_cast<int16_t>(value > kLargestValue ? kLargestValue : value);
    a.param_digits = 1;
  } else if (byte == ';') {
    if (a.param_fields < 4) a.params[a.param_fields++] = a.param_value;
    a.param_digits_before = a.param_digits;
    a.param_digits = 0;
    a.param_value = 0;
  } else {
    a.param_other = 1;
    if (byte >= 0x20 && byte <= 0x2F) a.param_intermediate = 1;
  }
}

int ansi_sequence_params(int final_index) {
  AnsiState& a = ansi_state;
  if (a.param_other) return ansi_parse_params(a.sequence, final_index, a.params);
  const int fields = a.param_fields;
  a.params[fields] = a.param_value;
  if (fields == 4) return 4;
  // The last parameter counts when it has digits, or when it follows a
  // ';' that ended digits: ";" is one parameter, "1;" and "1;;" are two.
  return fields + (a.param_digits || (fields > 0 && a.param_digits_before) ? 1 : 0);
}
