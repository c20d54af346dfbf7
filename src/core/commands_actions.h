// The command-key actions that take more than one call, each run by
// dispatch_command (and some by configure_all), and the two dialogs of
// the line keys.
#pragma once
#include <cstdint>

#include "base/session.h"

// ALT-T, ALT-A, ALT-Q, ALT-V.
void select_emulation(Emulation emulation);

// ALT-C: the page (Videotex) or the terminal area cleared, the emulator's
// attribute, scroll region and pending escape state reset.
void clear_screen_command();

// ALT-W: the extended 43/50-row mode on or off.
void toggle_extended_mode();

// After the configuration screen: the row mode that screen_lines asks for;
// true when the row mode changed.
bool align_row_mode_with_settings();

// ALT-D: the companion dialer module, else the dialing directory.
void call_a_number();

// ALT-G: a line that places its own call (tcp:, telnet:, ssh:, ws://) is
// called again once it has ended; any other line, or one still up, beeps.
void call_line_again();

// ALT-= in ANSI: DoorWay mode on.
void enter_doorway_mode();

// ALT-O: the session recording (an asciinema file of what the host
// terminal shows) started or stopped, and said for a moment.
void switch_recording_key();

// ALT-P: the session's port, speed and character format, changed without
// touching the settings record.
void line_parameters_dialog();

// The dialing directory (ALT-D without companion module).
void directory_dialog();
