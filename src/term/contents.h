// term/ at a glance: the terminal emulators and what they share. Each line
// is a module's header. Code includes the module it uses, not this list;
// the include check (tests/layers) fails when a header of term/ is missing
// here.
#pragma once

// Shared by every emulator
#include "term/line_text.h"      // a line's text in a set other than CP437
#include "term/step_preamble.h"  // what every step begins with
#include "term/terminal.h"       // dispatch, TTY, screen sink, download detectors

// ANSI-BBS
#include "term/ansi.h"        // key translation, one received byte, resets
#include "term/ansi_state.h"  // the emulator's record and its parser's pieces

// Videotex
#include "term/videotex_page.h"   // the page on the PC screen, keyboard help
#include "term/videotex_state.h"  // the record, window geometry, attributes

// QNX
#include "term/qnx.h"  // the QNX console emulator's record and resets
