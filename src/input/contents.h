// input/ at a glance: the keyboard as the program reads it. Each line is a
// module's header. Code includes the module it uses, not this list; the
// include check (tests/layers) fails when a header of input/ is missing
// here.
#pragma once

// Keys
#include "input/keyboard.h"  // key codes, the last key's state, the dialogs' line editor
