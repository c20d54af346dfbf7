// desk/ at a glance: the desk tools reached from the terminal's keys. Each
// line is a module's header. Code includes the module it uses, not this
// list; the include check (tests/layers) fails when a header of desk/ is
// missing here.
#pragma once

// The tools
#include "desk/clock_screen.h"  // the clock and calendar (ALT-N)
#include "desk/dos_shell.h"     // the DOS shell (ALT-J): one command or the interpreter

// Links
#include "desk/desk_links.h"  // what desk/ needs of the layers above it
