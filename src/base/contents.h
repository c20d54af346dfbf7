// base/ at a glance: what every layer reads, below all the others: the
// session variables, timing, the version and small text helpers. Each line
// is a module's header. Code includes the module it uses, not this list;
// the include check (tests/layers) fails when a header of base/ is missing.
#pragma once

// The running session
#include "base/session.h"  // session variables of start-up and the main loop
#include "base/timing.h"   // a millisecond delay and the BIOS tick counter
#include "base/version.h"  // the program's version text

// Text helpers
#include "base/calendar.h"    // month layout of the calendar
#include "base/fold_ascii.h"  // CP437 text for 7-bit lines
