// CP437 text for 7-bit lines.
#pragma once
#include <cstdint>

// A CP437 letter with a plain ASCII look-alike becomes that letter; any
// other byte from 128 up becomes '*'.
void fold_to_ascii(uint8_t& byte);
