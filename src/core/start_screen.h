// The start screen drawn when the program starts.
#pragma once
#include <cstdint>

// Draws the 40 x 21 start screen with its top-left corner at (col, row).
// It stays until the terminal's output or a clear-screen covers it.
void show_start_screen(uint8_t col, uint8_t row);
