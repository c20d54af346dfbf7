// The PC keys a QNX host knows: function keys with their modifiers from
// 0x81, cursor and editing keys and the keypad '+' and '-' from 0xA0.
#include <optional>

#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "term/qnx.h"
#include "term/terminal.h"

namespace {

constexpr uint8_t kScanKeypadMinus = 0x4A;
constexpr uint8_t kScanKeypadPlus = 0x4E;

struct KeyRange {
  KeyCode first;
  KeyCode last;
  uint8_t first_byte;
};
// F1-F10 plain, with Shift, with Ctrl, with Alt.
constexpr KeyRange kFunctionKeys[] = {
    {1059, 1068, 0x81}, {1084, 1093, 0x8B}, {1094, 1103, 0x95}, {1104, 1113, 0xD1}};

struct SingleKey {
  KeyCode key;
  uint8_t byte;
};
constexpr SingleKey kCursorKeys[] = {
    {kKeyHome, 0xA0}, {kKeyUp, 0xA1},   {kKeyCtrlPgUp, 0xA2}, {kKeyLeft, 0xA4}, {kKeyRight, 0xA6},
    {kKeyEnd, 0xA8},  {kKeyDown, 0xA9}, {kKeyCtrlPgDn, 0xAA}, {kKeyIns, 0xAB},  {kKeyDel, 0xAC},
};

std::optional<uint8_t> byte_of(KeyCode key) {
  for (const KeyRange& r : kFunctionKeys)
    if (key >= r.first && key <= r.last) return static_cast<uint8_t>(r.first_byte + key - r.first);
  for (const SingleKey& k : kCursorKeys)
    if (k.key == key) return k.byte;
  // The keypad's '+' and '-' are told from the main keyboard's by their scan code.
  if (key == '-' && last_scan_code == kScanKeypadMinus) return 0xA3;
  if (key == '+' && last_scan_code == kScanKeypadPlus) return 0xA7;
  return std::nullopt;
}

}  // namespace

bool qnx_translate_key(KeyCode key) {
  const std::optional<uint8_t> byte = byte_of(key);
  if (!byte) return false;
  port_put(line_settings.port, *byte);
  // The host's echo of the motion (a BS or a space) must not erase.
  if (key == kKeyLeft || key == kKeyRight) destructive_motion = 0;
  return true;
}
