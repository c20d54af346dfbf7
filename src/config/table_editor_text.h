// Small drawing helpers the table editors share.
#pragma once
#include <cstdint>

// `count` spaces (at most 80) from (col, row).
void write_blanks(uint8_t col, uint8_t row, int count, uint8_t attr);
// A key name highlighted at column 3 and what it does at column 10.
void show_help_line(uint8_t row, const char* key, const char* meaning);
