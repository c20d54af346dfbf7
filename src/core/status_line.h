// Status line: the bottom row in TTY, ANSI and QNX, a panel beside the
// page in Videotex; and where it goes in a host window one row short.
#pragma once
#include <cstdint>

// 1 hidden (ALT-F), 0 shown; kept in the screen state, whose terminal area
// follows it.
extern uint8_t& status_hidden;

// Attribute of the status line for the current display and emulation.
uint8_t status_line_attr();

// Draws nothing when the status line is hidden outside Videotex.
void draw_status_line();

// ALT-F (outside Videotex): hides or shows the bottom row, the terminal
// area growing or shrinking by that row.
void toggle_status_line();

// The bottom row names ALT-G (a line that placed its own call has lost it)
// in place of the help key; the main loop redraws it when that changes.
extern bool status_shows_call_again;

// A host window one row shorter than the screen (80x24 on the 25-row
// mode): the terminal keeps its rows and the status line is folded away
// under it; ALT-F shows the status line over the terminal's last row
// instead of hiding it; a window or dialog shows the last rows it needs.

// True while ALT-F shows the folded status line.
extern bool status_line_over_terminal;

// Points the front-end's choice of the row that gives way and the line
// backends' rows for the server at this program's state.
void install_short_window_rules();

// The rows the server may use: those of the row mode, less the status
// line while it takes the last row (80 columns always).
int rows_for_server();
