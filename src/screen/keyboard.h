// Keyboard input: KeyCodes and the line editor of dialogs.
#pragma once
#include <cstdint>

// 1..255 character; 1000 + scan code for keys without one; 2000 ALT-SPACE;
// 2001 CNTRL-SPACE.
using KeyCode = int16_t;

constexpr KeyCode kKeyAltSpace = 2000;
constexpr KeyCode kKeyCtrlSpace = 2001;

KeyCode get_key();    // waits for a key
bool key_waiting();   // a key can be read without waiting
