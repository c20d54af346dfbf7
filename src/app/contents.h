// app/ at a glance: the program's command line, read before anything runs.
// Each line is a module's header. Code includes the module it uses, not
// this list; the include check (tests/layers) fails when a header of app/
// is missing here.
#pragma once

// The command line
#include "app/command_line_call.h"  // the words that name where to call and the emulation
#include "app/usage.h"              // what --help and --version print, unknown options
