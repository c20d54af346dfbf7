// Where each key sits on a PC keyboard: the scan codes and BIOS codes of
// characters, of ALT combinations, of function, cursor and keypad keys,
// with the modifiers a host terminal reports.
#pragma once
#include <cstdint>

#include "host/terminal/pc_key.h"

namespace host {

enum class NamedKey : uint8_t {
  kUp,
  kDown,
  kRight,
  kLeft,
  kCenter,  // keypad 5 without NumLock
  kHome,
  kEnd,
  kInsert,
  kDelete,
  kPageUp,
  kPageDown,
  kBackTab,
};

// A character typed on the host (a Unicode code point) with the modifiers
// the terminal reported. Control codes are the Ctrl-letter keys; NUL is
// CNTRL-SPACE. A character outside code page 437 becomes '?'.
PcKey character_key(char32_t code_point, uint8_t mods);

// F1..F12 (number 1..12).
PcKey function_key(int number, uint8_t mods);

PcKey named_key(NamedKey key, uint8_t mods);

// PrtScr as the PC keyboard gives it (Shift + keypad '*', no character).
// Terminals keep the key for themselves; Shift-F12 stands for it, and
// kitty's keyboard protocol sends its own code.
PcKey print_screen_key();
constexpr int kKittyPrintScreen = 57361;

// The keypad in application mode: the final byte of ESC O p..y, k, m, j,
// o, M, n, l, X. Returns false for other bytes.
bool keypad_key(uint8_t ss3_final, uint8_t mods, PcKey& out);

}  // namespace host
