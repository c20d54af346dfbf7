// What start-up takes from the environment: the ZOKA switches for one run
// and the command interpreter.
#pragma once

// Upper-cases `value` and looks for MONO, MUET and NOMUSIC anywhere in it:
// each clears its session flag (colour, sound effects, ANSI music). The
// stored configuration is left alone. nullptr does nothing.
void apply_zoka_options(const char* value);

// shell_path = COMSPEC, or "COMMAND.COM" when that is unset, empty or too
// long for the buffer (a cut path would name another program).
void set_shell_path(const char* comspec);
