// The raw bytes that real terminals send for each key, decoded into what a
// PC keyboard and its BIOS would give.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/key_decoder.h"
#include "pc/keyboard.h"

namespace {

using host::KeyDecoder;
using host::PcKey;

constexpr uint8_t kShift = pc::kShiftLeft;
constexpr uint8_t kCtrl = pc::kShiftCtrl;
constexpr uint8_t kAlt = pc::kShiftAlt;

struct Decoded {
  std::vector<PcKey> keys;
  std::vector<host::MouseReport> mice;
};

// Feeds the bytes at once, then lets every delay run out.
Decoded decode(const std::string& bytes, bool linux_console = false) {
  Decoded out;
  KeyDecoder decoder([&](const PcKey& k) { out.keys.push_back(k); });
  decoder.set_mouse_sink([&](const host::MouseReport& m) { out.mice.push_back(m); });
  decoder.set_linux_console(linux_console);
  decoder.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 1000);
  decoder.expire(1000 + 10 * KeyDecoder::kPartialSequence_us);
  return out;
}

std::string describe(const std::vector<PcKey>& keys) {
  std::string s;
  char buf[32];
  for (const PcKey& k : keys) {
    std::snprintf(buf, sizeof buf, "[scan %02X char %02X flags %02X]", k.scan_code, k.character,
                  k.shift_flags);
    s += buf;
  }
  return s.empty() ? "nothing" : s;
}

struct KeyCase {
  const char* terminal;
  const char* key;
  std::string_view bytes;
  PcKey expected;
};

// Sequences as xterm (TERM=xterm-256color, keypad in application mode),
// tmux 3 (TERM=tmux-256color / screen) and the Linux console send them.
const KeyCase kCases[] = {
    // Characters
    {"any", "a", "a", {0x1E, 'a', 0}},
    {"any", "A", "A", {0x1E, 'A', kShift}},
    {"any", "1", "1", {0x02, '1', 0}},
    {"any", "!", "!", {0x02, '!', kShift}},
    {"any", "space", " ", {0x39, ' ', 0}},
    {"any", "Enter", "\r", {0x1C, 0x0D, 0}},
    {"any", "Tab", "\t", {0x0F, 0x09, 0}},
    {"any", "Backspace (DEL)", "\x7f", {0x0E, 0x08, 0}},
    {"any", "Backspace (^H)", "\x08", {0x0E, 0x08, 0}},
    {"any", "é (UTF-8)", "\xc3\xa9", {0x03, 0x82, 0}},
    {"any", "è", "\xc3\xa8", {0x08, 0x8A, 0}},
    {"any", "ç", "\xc3\xa7", {0x0A, 0x87, 0}},
    {"any", "à", "\xc3\xa0", {0x0B, 0x85, 0}},
    {"any", "ê (dead key: base letter)", "\xc3\xaa", {0x12, 0x88, 0}},
    {"any", "É", "\xc3\x89", {0x12, 0x90, kShift}},
    {"any", "£", "\xc2\xa3", {0x1B, 0x9C, kShift}},
    {"any", "░ (no key)", "\xe2\x96\x91", {0x00, 0xB0, 0}},
    {"any", "€ (not in CP437)", "\xe2\x82\xac", {0x00, '?', 0}},
    {"latin-1 terminal", "é as one byte", "\xe9", {0x03, 0x82, 0}},
    // Control characters
    {"any", "Ctrl-C", "\x03", {0x2E, 0x03, kCtrl}},
    {"any", "Ctrl-P", "\x10", {0x19, 0x10, kCtrl}},
    {"any", "Ctrl-A", "\x01", {0x1E, 0x01, kCtrl}},
    {"any", "Ctrl-Z", "\x1a", {0x2C, 0x1A, kCtrl}},
    {"any", "CNTRL-SPACE (NUL)", std::string_view("\0", 1), {0x39, ' ', kCtrl}},
    {"any", "Ctrl-\\", "\x1c", {0x2B, 0x1C, kCtrl}},
    // ALT keys (ESC prefix)
    {"xterm/tmux/console", "ALT-X", "\x1bx", {0x2D, 0, kAlt}},
    {"xterm/tmux/console", "ALT-Z", "\x1bz", {0x2C, 0, kAlt}},
    {"xterm/tmux/console", "ALT-Q", "\x1bq", {0x10, 0, kAlt}},
    {"xterm/tmux/console", "ALT-M", "\x1bm", {0x32, 0, kAlt}},
    {"xterm/tmux/console",
     "ALT-shift-D",
     "\x1b"
     "D",
     {0x20, 0, kAlt | kShift}},
    {"xterm/tmux/console",
     "ALT-1",
     "\x1b"
     "1",
     {0x78, 0, kAlt}},
    {"xterm/tmux/console",
     "ALT-9",
     "\x1b"
     "9",
     {0x80, 0, kAlt}},
    {"xterm/tmux/console",
     "ALT-0",
     "\x1b"
     "0",
     {0x81, 0, kAlt}},
    {"xterm/tmux/console", "ALT-=", "\x1b=", {0x83, 0, kAlt}},
    {"xterm/tmux/console", "ALT-SPACE", "\x1b ", {0x39, ' ', kAlt}},
    {"xterm/tmux/console", "ALT-Backspace", "\x1b\x7f", {0x0E, 0, kAlt}},
    {"xterm/tmux/console", "ALT-Enter", "\x1b\r", {0x1C, 0, kAlt}},
    {"xterm", "ALT-é", "\x1b\xc3\xa9", {0x03, 0x82, kAlt}},
    // Function keys
    {"xterm/tmux", "F1", "\x1bOP", {0x3B, 0, 0}},
    {"xterm/tmux", "F4", "\x1bOS", {0x3E, 0, 0}},
    {"xterm/tmux/console", "F5", "\x1b[15~", {0x3F, 0, 0}},
    {"xterm/tmux/console", "F6", "\x1b[17~", {0x40, 0, 0}},
    {"xterm/tmux/console", "F10", "\x1b[21~", {0x44, 0, 0}},
    {"xterm/tmux", "Shift-F1", "\x1b[1;2P", {0x54, 0, kShift}},
    {"xterm/tmux", "Shift-F4", "\x1b[1;2S", {0x57, 0, kShift}},
    {"xterm/tmux", "Shift-F5", "\x1b[15;2~", {0x58, 0, kShift}},
    {"xterm/tmux", "Shift-F10", "\x1b[21;2~", {0x5D, 0, kShift}},
    {"xterm/tmux", "Ctrl-F1", "\x1b[1;5P", {0x5E, 0, kCtrl}},
    {"xterm/tmux", "Ctrl-F10", "\x1b[21;5~", {0x67, 0, kCtrl}},
    {"xterm/tmux", "ALT-F1", "\x1b[1;3P", {0x68, 0, kAlt}},
    {"xterm/tmux", "ALT-F10", "\x1b[21;3~", {0x71, 0, kAlt}},
    {"old xterm", "Shift-F1", "\x1bO2P", {0x54, 0, kShift}},
    {"konsole", "Shift-F3", "\x1bO1;2R", {0x56, 0, kShift}},
    {"xterm", "F11 (bare: Shift-F1)", "\x1b[23~", {0x54, 0, kShift}},
    {"xterm", "Shift-F11", "\x1b[23;2~", {0x87, 0, kShift}},
    {"console", "F1", "\x1b[[A", {0x3B, 0, 0}},
    {"console", "F5", "\x1b[[E", {0x3F, 0, 0}},
    {"console/rxvt", "Shift-F1", "\x1b[23~", {0x54, 0, kShift}},
    {"console/rxvt", "Shift-F2", "\x1b[24~", {0x55, 0, kShift}},
    {"console/rxvt", "Shift-F3", "\x1b[25~", {0x56, 0, kShift}},
    {"console/rxvt", "Shift-F5", "\x1b[28~", {0x58, 0, kShift}},
    {"console/rxvt", "Shift-F10", "\x1b[34~", {0x5D, 0, kShift}},
    {"rxvt", "F1", "\x1b[11~", {0x3B, 0, 0}},
    {"rxvt", "Ctrl-F2", "\x1b[12^", {0x5F, 0, kCtrl}},
    {"rxvt/tmux", "ALT-F5 (ESC prefix)", "\x1b\x1b[15~", {0x6C, 0, kAlt}},
    // Cursor and editing keys
    {"xterm/tmux/console", "Up", "\x1b[A", {0x48, 0, 0}},
    {"xterm/tmux/console", "Down", "\x1b[B", {0x50, 0, 0}},
    {"xterm/tmux/console", "Right", "\x1b[C", {0x4D, 0, 0}},
    {"xterm/tmux/console", "Left", "\x1b[D", {0x4B, 0, 0}},
    {"application cursor", "Up", "\x1bOA", {0x48, 0, 0}},
    {"xterm", "Home", "\x1b[H", {0x47, 0, 0}},
    {"xterm", "End", "\x1b[F", {0x4F, 0, 0}},
    {"application cursor", "Home", "\x1bOH", {0x47, 0, 0}},
    {"tmux/console", "Home", "\x1b[1~", {0x47, 0, 0}},
    {"tmux/console", "End", "\x1b[4~", {0x4F, 0, 0}},
    {"rxvt", "Home", "\x1b[7~", {0x47, 0, 0}},
    {"rxvt", "End", "\x1b[8~", {0x4F, 0, 0}},
    {"xterm/tmux/console", "Ins", "\x1b[2~", {0x52, 0, 0}},
    {"xterm/tmux/console", "Del", "\x1b[3~", {0x53, 0, 0}},
    {"xterm/tmux/console", "PgUp", "\x1b[5~", {0x49, 0, 0}},
    {"xterm/tmux/console", "PgDn", "\x1b[6~", {0x51, 0, 0}},
    {"xterm/tmux", "Ctrl-PgUp", "\x1b[5;5~", {0x84, 0, kCtrl}},
    {"xterm/tmux", "Ctrl-PgDn", "\x1b[6;5~", {0x76, 0, kCtrl}},
    {"xterm/tmux", "Ctrl-Home", "\x1b[1;5H", {0x77, 0, kCtrl}},
    {"xterm/tmux", "Ctrl-End", "\x1b[1;5F", {0x75, 0, kCtrl}},
    {"xterm/tmux", "Ctrl-Left", "\x1b[1;5D", {0x73, 0, kCtrl}},
    {"xterm/tmux", "Ctrl-Right", "\x1b[1;5C", {0x74, 0, kCtrl}},
    {"xterm/tmux", "Shift-Up", "\x1b[1;2A", {0x48, 0, kShift}},
    {"xterm/tmux", "ALT-Up", "\x1b[1;3A", {0x98, 0, kAlt}},
    {"rxvt", "Ctrl-PgUp", "\x1b[5^", {0x84, 0, kCtrl}},
    {"rxvt", "Ctrl-PgDn", "\x1b[6^", {0x76, 0, kCtrl}},
    {"rxvt", "Ctrl-Home", "\x1b[7^", {0x77, 0, kCtrl}},
    {"rxvt", "Shift-Up", "\x1b[a", {0x48, 0, kShift}},
    {"rxvt", "Ctrl-Left", "\x1bOd", {0x73, 0, kCtrl}},
    {"xterm/tmux", "Shift-Tab", "\x1b[Z", {0x0F, 0, kShift}},
    // Keypad in application mode
    {"xterm/tmux", "keypad +", "\x1bOk", {0x4E, '+', 0}},
    {"xterm/tmux", "keypad -", "\x1bOm", {0x4A, '-', 0}},
    {"xterm/tmux", "keypad *", "\x1bOj", {0x37, '*', 0}},
    {"xterm/tmux", "keypad /", "\x1bOo", {0x35, '/', 0}},
    {"xterm/tmux/console", "keypad Enter", "\x1bOM", {0x1C, 0x0D, 0}},
    {"xterm/tmux/console", "keypad 7", "\x1bOw", {0x47, '7', 0}},
    {"xterm/tmux/console", "keypad 0", "\x1bOp", {0x52, '0', 0}},
    // Modified characters (xterm modifyOtherKeys, kitty/fixterms)
    {"xterm modifyOtherKeys", "Ctrl-Space", "\x1b[27;5;32~", {0x39, ' ', kCtrl}},
    {"fixterms", "Ctrl-Space", "\x1b[32;5u", {0x39, ' ', kCtrl}},
    {"fixterms", "ALT-x", "\x1b[120;3u", {0x2D, 0, kAlt}},
};

TEST(KeyDecoder, DecodesEveryTerminalsKeys) {
  for (const KeyCase& c : kCases) {
    const Decoded d = decode(std::string(c.bytes));
    ASSERT_EQ(d.keys.size(), 1u) << c.terminal << " " << c.key << ": " << describe(d.keys);
    EXPECT_EQ(d.keys[0], c.expected) << c.terminal << " " << c.key << ": got " << describe(d.keys)
                                     << " want " << describe({c.expected});
  }
}

TEST(KeyDecoder, LinuxConsoleKeypadTopRow) {
  const struct {
    const char* bytes;
    PcKey expected;
  } cases[] = {
      {"\x1bOl", {0x4E, '+', 0}}, {"\x1bOS", {0x4A, '-', 0}}, {"\x1bOR", {0x37, '*', 0}},
      {"\x1bOQ", {0x35, '/', 0}}, {"\x1b[[B", {0x3C, 0, 0}},  // its F2 is unaffected
  };
  for (const auto& c : cases) {
    const Decoded d = decode(c.bytes, true);
    ASSERT_EQ(d.keys.size(), 1u) << describe(d.keys);
    EXPECT_EQ(d.keys[0], c.expected) << describe(d.keys);
  }
  EXPECT_TRUE(decode("\x1bOP", true).keys.empty());  // NumLock
}

TEST(KeyDecoder, LoneEscWaitsForItsDelay) {
  std::vector<PcKey> keys;
  KeyDecoder decoder([&](const PcKey& k) { keys.push_back(k); });
  const uint8_t esc = 0x1B;
  decoder.feed(&esc, 1, 5000);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(decoder.deadline_us(), 5000 + KeyDecoder::kEscDelay_us);
  decoder.expire(5000 + KeyDecoder::kEscDelay_us - 1);
  EXPECT_TRUE(keys.empty());
  decoder.expire(5000 + KeyDecoder::kEscDelay_us);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0], (PcKey{0x01, 0x1B, 0}));
  EXPECT_EQ(decoder.deadline_us(), KeyDecoder::kNoDeadline);
}

TEST(KeyDecoder, EscThenLetterTypedLaterIsTwoKeys) {
  std::vector<PcKey> keys;
  KeyDecoder decoder([&](const PcKey& k) { keys.push_back(k); });
  const uint8_t esc = 0x1B, x = 'x';
  decoder.feed(&esc, 1, 0);
  // The timer did not get to run, but the letter came after the delay.
  decoder.feed(&x, 1, KeyDecoder::kEscDelay_us + 1);
  ASSERT_EQ(keys.size(), 2u) << describe(keys);
  EXPECT_EQ(keys[0], (PcKey{0x01, 0x1B, 0}));
  EXPECT_EQ(keys[1], (PcKey{0x2D, 'x', 0}));
}

TEST(KeyDecoder, SequenceSplitAcrossReadsStillDecodes) {
  std::vector<PcKey> keys;
  KeyDecoder decoder([&](const PcKey& k) { keys.push_back(k); });
  const std::string first = "\x1b[1", second = "5;2~";
  decoder.feed(reinterpret_cast<const uint8_t*>(first.data()), first.size(), 0);
  // A slow link: the rest comes well after the ESC delay.
  decoder.expire(KeyDecoder::kEscDelay_us * 4);
  decoder.feed(reinterpret_cast<const uint8_t*>(second.data()), second.size(),
               KeyDecoder::kEscDelay_us * 4);
  ASSERT_EQ(keys.size(), 1u) << describe(keys);
  EXPECT_EQ(keys[0], (PcKey{0x58, 0, kShift}));
}

TEST(KeyDecoder, EscapesAndIntroducersAlone) {
  const struct {
    const char* what;
    const char* bytes;
    std::vector<PcKey> expected;
  } cases[] = {
      {"ESC ESC", "\x1b\x1b", {{0x01, 0x1B, 0}, {0x01, 0x1B, 0}}},
      {"ESC ESC ESC", "\x1b\x1b\x1b", {{0x01, 0x1B, 0}, {0x01, 0x1B, 0}, {0x01, 0x1B, 0}}},
      {"ESC ESC x", "\x1b\x1bx", {{0x01, 0x1B, 0}, {0x2D, 0, kAlt}}},
      {"ALT-[ (ESC [ alone)", "\x1b[", {{0x1A, 0, kAlt}}},
      {"ALT-shift-O (ESC O alone)", "\x1bO", {{0x18, 0, kAlt | kShift}}},
      {"unknown final dropped", "\x1b[99xa", {{0x1E, 'a', 0}}},
      {"focus report dropped", "\x1b[Ia", {{0x1E, 'a', 0}}},
      {"ESC breaks a sequence", "\x1b[1\x1b[A", {{0x48, 0, 0}}},
      {"control char breaks a sequence", "\x1b[1\r", {{0x1C, 0x0D, 0}}},
      {"unfinished sequence dropped", "\x1b[15", {}},
      {"cut UTF-8 kept as Latin-1", "\xc9", {{0x12, 0x90, kShift}}},
      {"overlong UTF-8 as Latin-1",
       "\xe0\x80\xa9",
       {{0x0B, 0x85, 0}, {0x00, '?', 0}, {0x00, '?', 0}}},
  };
  for (const auto& c : cases) {
    const Decoded d = decode(c.bytes);
    EXPECT_EQ(describe(d.keys), describe(c.expected)) << c.what;
  }
}

TEST(KeyDecoder, OverlongSequenceIsDroppedAndDecodingGoesOn) {
  const std::string bytes = "\x1b[" + std::string(500, '1') + "~" + "b";
  const Decoded d = decode(bytes);
  ASSERT_EQ(d.keys.size(), 1u) << describe(d.keys);
  EXPECT_EQ(d.keys[0], (PcKey{0x30, 'b', 0}));
}

TEST(KeyDecoder, MouseReportsGoToTheMouseSink) {
  const Decoded sgr = decode("\x1b[<0;10;5M\x1b[<0;10;5m");
  ASSERT_EQ(sgr.mice.size(), 2u);
  EXPECT_EQ(sgr.mice[0].button, 0);
  EXPECT_EQ(sgr.mice[0].col, 9);
  EXPECT_EQ(sgr.mice[0].row, 4);
  EXPECT_TRUE(sgr.mice[0].pressed);
  EXPECT_FALSE(sgr.mice[1].pressed);
  EXPECT_TRUE(sgr.keys.empty());

  const Decoded x10 = decode("\x1b[M\x22\x2a\x25z");  // right button at (9, 4), then 'z'
  ASSERT_EQ(x10.mice.size(), 1u);
  EXPECT_EQ(x10.mice[0].button, 2);
  EXPECT_EQ(x10.mice[0].col, 9);
  EXPECT_EQ(x10.mice[0].row, 4);
  ASSERT_EQ(x10.keys.size(), 1u);
  EXPECT_EQ(x10.keys[0].character, 'z');
}

}  // namespace
