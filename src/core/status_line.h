// Status line (bottom row, or the Videotex side panel).
#pragma once
#include <cstdint>

extern uint8_t status_hidden;  // 1 hidden, 0 shown

// Attribute of the status line for the current display and emulation.
uint8_t status_line_attr();

void draw_status_line();
