// Command-line send mode: "SEND XMODEM|YMODEM|ZOK file".
#pragma once

// The program's own argument vector. -1 when the first argument is not
// SEND, otherwise 0 or the last directory-search result.
int command_line_send(int argc, char** argv);
