// DOS standard output on the host's stdout before the screen is taken:
// the program's texts are code page 437, the host terminal reads UTF-8.
#pragma once

void write_cp437_to_host_stdout(const char* text);
