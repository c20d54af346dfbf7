// Pieces shared by the two layouts of the status line.
#pragma once
#include <cstdint>

// Where each part of the line format goes.
struct LineFormatColumns {
  uint8_t port;
  uint8_t speed;
  uint8_t parity;
  uint8_t data_bits;
  uint8_t stop_bits;
};

// "Com2", "2400", "N", "8", "1" of the active line settings on `row`.
void draw_line_format(const LineFormatColumns& cols, uint8_t row, uint8_t attr);

// Writes `text` and returns nothing: the layouts place every piece at a
// fixed column.
void put_status_text(int col, int row, const char* text, uint8_t attr);

void draw_status_bottom_row();
void draw_status_videotex_panel();
