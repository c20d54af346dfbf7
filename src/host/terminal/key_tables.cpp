#include "host/terminal/key_tables.h"

#include "pc/cp437.h"
#include "pc/keyboard.h"

namespace host {
namespace {

constexpr uint8_t kScanEsc = 0x01;
constexpr uint8_t kScanMinus = 0x0C;
constexpr uint8_t kScanEquals = 0x0D;
constexpr uint8_t kScanBackspace = 0x0E;
constexpr uint8_t kScanTab = 0x0F;
constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanSpace = 0x39;
constexpr uint8_t kScanAltTab = 0xA5;

struct AsciiPlace {
  uint8_t scan;
  bool shifted;
};

// US layout positions of the printable characters 0x20..0x7E.
constexpr AsciiPlace kAscii[95] = {
    {0x39, false}, {0x02, true},  {0x28, true},  {0x04, true},  {0x05, true},  {0x06, true},
    {0x08, true},  {0x28, false}, {0x0A, true},  {0x0B, true},  {0x09, true},  {0x0D, true},
    {0x33, false}, {0x0C, false}, {0x34, false}, {0x35, false}, {0x0B, false}, {0x02, false},
    {0x03, false}, {0x04, false}, {0x05, false}, {0x06, false}, {0x07, false}, {0x08, false},
    {0x09, false}, {0x0A, false}, {0x27, true},  {0x27, false}, {0x33, true},  {0x0D, false},
    {0x34, true},  {0x35, true},  {0x03, true},  {0x1E, true},  {0x30, true},  {0x2E, true},
    {0x20, true},  {0x12, true},  {0x21, true},  {0x22, true},  {0x23, true},  {0x17, true},
    {0x24, true},  {0x25, true},  {0x26, true},  {0x32, true},  {0x31, true},  {0x18, true},
    {0x19, true},  {0x10, true},  {0x13, true},  {0x1F, true},  {0x14, true},  {0x16, true},
    {0x2F, true},  {0x11, true},  {0x2D, true},  {0x15, true},  {0x2C, true},  {0x1A, false},
    {0x2B, false}, {0x1B, false}, {0x07, true},  {0x0C, true},  {0x29, false}, {0x1E, false},
    {0x30, false}, {0x2E, false}, {0x20, false}, {0x12, false}, {0x21, false}, {0x22, false},
    {0x23, false}, {0x17, false}, {0x24, false}, {0x25, false}, {0x26, false}, {0x32, false},
    {0x31, false}, {0x18, false}, {0x19, false}, {0x10, false}, {0x13, false}, {0x1F, false},
    {0x14, false}, {0x16, false}, {0x2F, false}, {0x11, false}, {0x2D, false}, {0x15, false},
    {0x2C, false}, {0x1A, true},  {0x2B, true},  {0x1B, true},  {0x29, true},
};

bool is_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

uint8_t letter_scan(char32_t c) {
  return kAscii[(c | 0x20) - 0x20].scan;
}

PcKey printable_key(uint8_t c) {
  const AsciiPlace& p = kAscii[c - 0x20];
  return {p.scan, c, p.shifted ? pc::kShiftLeft : uint8_t{0}};
}

PcKey ascii_key(uint8_t c) {
  switch (c) {
    case 0x00:
      return {kScanSpace, ' ', pc::kShiftCtrl};  // CNTRL-SPACE
    case 0x08:
    case 0x7F:
      return {kScanBackspace, 0x08, 0};
    case 0x09:
      return {kScanTab, 0x09, 0};
    case 0x0D:
      return {kScanEnter, 0x0D, 0};
    case 0x1B:
      return {kScanEsc, 0x1B, 0};
    case 0x1C:
      return {0x2B, 0x1C, pc::kShiftCtrl};
    case 0x1D:
      return {0x1B, 0x1D, pc::kShiftCtrl};
    case 0x1E:
      return {0x07, 0x1E, pc::kShiftCtrl};
    case 0x1F:
      return {kScanMinus, 0x1F, pc::kShiftCtrl};
    default:
      break;
  }
  if (c < 0x20) return {letter_scan(c + 0x60), c, pc::kShiftCtrl};
  return printable_key(c);
}

// The keys of a French keyboard that type an accented letter directly;
// letters made with a dead key take the scan code of their base letter.
struct Cp437Place {
  uint8_t byte;
  uint8_t scan;
  bool shifted;
};
constexpr Cp437Place kFrenchKeys[] = {
    {0x82, 0x03, false}, {0x8A, 0x08, false}, {0x87, 0x0A, false}, {0x85, 0x0B, false},
    {0x97, 0x28, false}, {0xFD, 0x29, false}, {0xE6, 0x2B, true},  {0x15, 0x35, true},
    {0xF8, 0x0C, true},  {0x9C, 0x1B, true},
};
struct BaseLetter {
  uint8_t byte;
  char base;
};
constexpr BaseLetter kComposed[] = {
    {0x80, 'C'}, {0x81, 'u'}, {0x83, 'a'}, {0x84, 'a'}, {0x86, 'a'}, {0x88, 'e'}, {0x89, 'e'},
    {0x8B, 'i'}, {0x8C, 'i'}, {0x8D, 'i'}, {0x8E, 'A'}, {0x8F, 'A'}, {0x90, 'E'}, {0x93, 'o'},
    {0x94, 'o'}, {0x95, 'o'}, {0x96, 'u'}, {0x98, 'y'}, {0x99, 'O'}, {0x9A, 'U'}, {0xA0, 'a'},
    {0xA1, 'i'}, {0xA2, 'o'}, {0xA3, 'u'}, {0xA4, 'n'}, {0xA5, 'N'},
};

// Anything else has no key: scan 0, as the BIOS gives for ALT + keypad
// digits.
PcKey cp437_key(uint8_t byte) {
  for (const Cp437Place& p : kFrenchKeys)
    if (p.byte == byte) return {p.scan, byte, p.shifted ? pc::kShiftLeft : uint8_t{0}};
  for (const BaseLetter& b : kComposed)
    if (b.byte == byte) {
      const bool upper = b.base >= 'A' && b.base <= 'Z';
      return {letter_scan(static_cast<char32_t>(b.base)), byte,
              upper ? pc::kShiftLeft : uint8_t{0}};
    }
  return {0, byte, 0};
}

uint8_t pc_flags(uint8_t mods) {
  uint8_t flags = 0;
  if (mods & kModShift) flags |= pc::kShiftLeft;
  if (mods & (kModAlt | kModMeta)) flags |= pc::kShiftAlt;
  if (mods & kModCtrl) flags |= pc::kShiftCtrl;
  return flags;
}

// ALT with a key gives character 0 and the key's code; the top row has
// codes of its own (ALT-1 78h .. ALT-= 83h).
PcKey with_alt(PcKey key, char32_t code_point) {
  key.shift_flags |= pc::kShiftAlt;
  if (code_point == ' ' || code_point == 0) return key;  // ALT-SPACE keeps its character
  if (code_point >= 0x80) return key;                    // no ALT code: the character stays
  if (key.scan_code >= 0x02 && key.scan_code <= kScanEquals)
    key.scan_code = static_cast<uint8_t>(key.scan_code + 0x76);
  else if (key.scan_code == kScanTab)
    key.scan_code = kScanAltTab;
  key.character = 0;
  return key;
}

PcKey with_ctrl(PcKey key, char32_t c) {
  key.shift_flags |= pc::kShiftCtrl;
  if (is_letter(c)) {
    key.character = static_cast<uint8_t>(c & 0x1F);
    return key;
  }
  switch (c) {
    case ' ':
      return {kScanSpace, ' ', key.shift_flags};
    case '\r':
      return {kScanEnter, 0x0A, key.shift_flags};
    case 0x08:
    case 0x7F:
      return {kScanBackspace, 0x7F, key.shift_flags};
    case '\t':
      return {0x94, 0, key.shift_flags};
    case '2':
    case '@':
      return {0x03, 0, key.shift_flags};
    case '[':
      return {0x1A, 0x1B, key.shift_flags};
    case '\\':
      return {0x2B, 0x1C, key.shift_flags};
    case ']':
      return {0x1B, 0x1D, key.shift_flags};
    case '6':
    case '^':
      return {0x07, 0x1E, key.shift_flags};
    case '-':
    case '_':
      return {kScanMinus, 0x1F, key.shift_flags};
    default:
      return key;
  }
}

struct NamedCodes {
  uint8_t normal, ctrl, alt, shift;  // the key alone and with each modifier
};
constexpr NamedCodes kF1Codes = {0x3B, 0x5E, 0x68, 0x54};
constexpr NamedCodes kF11Codes = {0x85, 0x89, 0x8B, 0x87};

// As the BIOS decides: Alt first, then Ctrl, then Shift.
uint8_t pick_scan(const NamedCodes& codes, uint8_t flags) {
  if (flags & pc::kShiftAlt) return codes.alt;
  if (flags & pc::kShiftCtrl) return codes.ctrl;
  if (flags & pc::kShiftLeft) return codes.shift;
  return codes.normal;
}
// Indexed by NamedKey. The Ctrl and Alt codes beyond the classic BIOS set
// are those of the enhanced keyboard.
constexpr NamedCodes kNamed[] = {
    {0x48, 0x8D, 0x98, 0x48},  // Up
    {0x50, 0x91, 0xA0, 0x50},  // Down
    {0x4D, 0x74, 0x9D, 0x4D},  // Right
    {0x4B, 0x73, 0x9B, 0x4B},  // Left
    {0x4C, 0x8F, 0x4C, 0x4C},  // keypad 5
    {0x47, 0x77, 0x97, 0x47},  // Home
    {0x4F, 0x75, 0x9F, 0x4F},  // End
    {0x52, 0x92, 0xA2, 0x52},  // Ins
    {0x53, 0x93, 0xA3, 0x53},  // Del
    {0x49, 0x84, 0x99, 0x49},  // PgUp
    {0x51, 0x76, 0xA1, 0x51},  // PgDn
    {0x0F, 0x94, 0xA5, 0x0F},  // Shift-Tab
};

struct KeypadPlace {
  uint8_t ss3_final;
  uint8_t character;
  uint8_t scan;
  uint8_t ctrl_scan;  // 0: Ctrl keeps the character
};
constexpr KeypadPlace kKeypad[] = {
    {'p', '0', 0x52, 0},    {'q', '1', 0x4F, 0},    {'r', '2', 0x50, 0},    {'s', '3', 0x51, 0},
    {'t', '4', 0x4B, 0},    {'u', '5', 0x4C, 0},    {'v', '6', 0x4D, 0},    {'w', '7', 0x47, 0},
    {'x', '8', 0x48, 0},    {'y', '9', 0x49, 0},    {'k', '+', 0x4E, 0x90}, {'m', '-', 0x4A, 0x8E},
    {'j', '*', 0x37, 0x96}, {'o', '/', 0x35, 0x95}, {'M', 0x0D, 0x1C, 0},   {'n', '.', 0x53, 0},
    {'l', ',', 0x33, 0},    {'X', '=', 0x0D, 0},
};

}  // namespace

PcKey character_key(char32_t code_point, uint8_t mods) {
  PcKey key;
  if (code_point < 0x80)
    key = ascii_key(static_cast<uint8_t>(code_point));
  else
    key = cp437_key(pc::unicode_to_cp437(code_point));
  if (mods & kModShift) key.shift_flags |= pc::kShiftLeft;
  if (mods & (kModAlt | kModMeta)) {
    if ((mods & kModCtrl) && code_point != 0) key = with_ctrl(key, code_point);
    return with_alt(key, code_point);
  }
  if (mods & kModCtrl) return with_ctrl(key, code_point);
  return key;
}

PcKey function_key(int number, uint8_t mods) {
  if (number < 1 || number > 12) return {};
  // F1..F10 and F11..F12 each have a run of codes per modifier.
  const NamedCodes& first = number <= 10 ? kF1Codes : kF11Codes;
  const int index = number <= 10 ? number - 1 : number - 11;
  const uint8_t flags = pc_flags(mods);
  return {static_cast<uint8_t>(pick_scan(first, flags) + index), 0, flags};
}

PcKey print_screen_key() {
  return {pc::kScanPrintScreen, 0, pc::kShiftLeft};
}

PcKey named_key(NamedKey key, uint8_t mods) {
  const NamedCodes& codes = kNamed[static_cast<int>(key)];
  uint8_t flags = pc_flags(mods);
  if (key == NamedKey::kBackTab) flags |= pc::kShiftLeft;
  return {pick_scan(codes, flags), 0, flags};
}

bool keypad_key(uint8_t ss3_final, uint8_t mods, PcKey& out) {
  for (const KeypadPlace& k : kKeypad) {
    if (k.ss3_final != ss3_final) continue;
    const uint8_t flags = pc_flags(mods);
    out = {k.scan, k.character, flags};
    if (flags & pc::kShiftAlt)
      out.character = 0;
    else if ((flags & pc::kShiftCtrl) && k.ctrl_scan != 0)
      out = {k.ctrl_scan, 0, flags};
    else if ((flags & pc::kShiftCtrl) && k.character == 0x0D)
      out.character = 0x0A;
    return true;
  }
  return false;
}

}  // namespace host
