// Status line (bottom row, or the Videotex side panel).
#pragma once
#include <cstdint>

extern uint8_t status_hidden;  // 1 hidden, 0 shown

void draw_status_line();
