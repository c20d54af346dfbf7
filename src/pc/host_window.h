// What the program and the host front-end tell each other about the window
// the screen is drawn in. A host window one row shorter than the text mode
// (the 80x24 window of most terminals, on the 25-row mode) shows every row
// but one: the program says which one gives way, the front-end says how
// many rows it has. The line backends ask how many rows a server may use
// (the telnet window size, the ssh pty), and which terminal type it is
// told.
#pragma once
#include <cstdint>

namespace pc {

// The host window's rows; 0 while no front-end has said.
void set_host_window_rows(int rows);
int host_window_rows();
// True when the host window is exactly one row shorter than the text mode.
bool host_window_one_row_short();

enum class ShortWindowRow : uint8_t {
  kLast,        // the last row is not shown (the status line under a running terminal)
  kFirst,       // the first row is not shown (the Videotex service row)
  kNextToLast,  // the last row is drawn over the one above it
  kEmptier,     // of the last two rows, the one with less text is not shown
};
// The program's choice, asked at every frame; kLast when it gave none.
void set_short_window_chooser(ShortWindowRow (*chooser)());
ShortWindowRow short_window_row();

// The rows a server may use; 24 when the program gave no source.
void set_server_rows_source(int (*rows)());
int server_rows();

// The terminal type a server is told for the running emulation (telnet
// TTYPE); the program registers where it comes from. The rows a server may
// use are server_rows (above); the columns are always 80.
constexpr int kServerColumns = 80;

// At most kServerTerminalTypeMax characters; "ANSI" until the program
// registers its own. Null while the session's emulation is not chosen yet
// (a line opened first, at start): a telnet answer then waits for it.
constexpr int kServerTerminalTypeMax = 16;
const char* server_terminal_type();
void set_server_terminal_type(const char* (*type)());

}  // namespace pc
