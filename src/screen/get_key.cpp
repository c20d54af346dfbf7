// The keyboard reader: one BIOS key becomes one KeyCode, and the shift
// switches of character keys are kept.
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "screen/keyboard.h"

uint8_t last_scan_code = 0;
uint8_t right_shift_down = 0;
uint8_t left_shift_down = 0;
uint8_t ctrl_down = 0;
uint8_t alt_down = 0;
uint8_t scroll_lock_on = 0;
uint8_t num_lock_on = 0;

static void keep_shift_switches(uint8_t flags) {
  right_shift_down = flags & pc::kShiftRight;
  left_shift_down = flags & pc::kShiftLeft;
  ctrl_down = flags & pc::kShiftCtrl;
  alt_down = flags & pc::kShiftAlt;
  scroll_lock_on = flags & pc::kShiftScrollLock;
  num_lock_on = flags & pc::kShiftNumLock;
}

KeyCode get_key() {
  // The shift flags are those of the key while it is still in the buffer:
  // once it is taken, a key typed ahead with other modifiers may come in.
  while (!pc::bios_key_available()) pc::wait_for_event(pc::kForever);
  const uint8_t shift_flags = pc::bios_shift_flags();
  const uint16_t key = pc::bios_read_key();
  const uint8_t character = key & 0xFF;
  last_scan_code = key >> 8;
  if (character == 0) return static_cast<KeyCode>(kKeyScanBase + last_scan_code);
  keep_shift_switches(shift_flags);
  if (character == ' ' && alt_down) return kKeyAltSpace;
  if (character == ' ' && ctrl_down) return kKeyCtrlSpace;
  return character;
}

bool key_waiting() {
  return pc::bios_key_available();
}
