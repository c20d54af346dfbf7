// Where the program lives: program_path, program_dir and the companion
// dialer module beside it.
#pragma once

// Fills program_path from `first_word` and derives program_dir (cut after
// the last '\', ':' or '/'). False when the path does not fit its buffer.
bool set_program_paths(const char* first_word);

// companion_path = program_dir + "ZOKA.DIA" when that file exists, else the
// empty text.
void find_companion_module();
