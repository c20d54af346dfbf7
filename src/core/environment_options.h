// What start-up takes from the environment: the ZOKA switches for one run,
// the command interpreter, and where the program lives.
#pragma once

// Upper-cases `value` and looks for MONO, MUET and NOMUSIC anywhere in it:
// each clears its session flag (colour, sound effects, ANSI music). The
// stored configuration is left alone. nullptr does nothing.
void apply_zoka_options(const char* value);

// shell_path = COMSPEC, or "COMMAND.COM" when that is unset, empty or too
// long for the buffer (a cut path would name another program).
void set_shell_path(const char* comspec);

// Where the program lives: program_path, program_dir and the companion
// dialer module beside it.

// Fills program_path from `first_word` and derives program_dir (cut after
// the last '\', ':' or '/'). False when the path does not fit its buffer.
bool set_program_paths(const char* first_word);

// companion_path = program_dir + "ZOKA.DIA" when that file exists, else the
// empty text.
void find_companion_module();
