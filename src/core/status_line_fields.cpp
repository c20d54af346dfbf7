#include "core/status_line_fields.h"

#include <cstdio>

#include "screen/screen.h"
#include "serial/line_settings.h"

namespace {

const char* parity_letter(uint8_t parity) {
  switch (parity) {
    case 1:
      return "O";
    case 2:
      return "E";
    default:
      return "N";
  }
}

void put_number(int col, int row, unsigned value, uint8_t attr) {
  char text[8];
  std::snprintf(text, sizeof text, "%u", value);
  put_status_text(col, row, text, attr);
}

}  // namespace

void put_status_text(int col, int row, const char* text, uint8_t attr) {
  if (col < 0 || row < 0 || col > 255 || row > 255) return;
  put_text_at(static_cast<uint8_t>(col), static_cast<uint8_t>(row), text, attr);
}

void draw_line_format(const LineFormatColumns& cols, uint8_t row, uint8_t attr) {
  const LineSettings& line = line_settings;
  char port_name[8];
  std::snprintf(port_name, sizeof port_name, "Com%u", static_cast<unsigned>(line.port % 10));
  put_status_text(cols.port, row, port_name, attr);
  put_number(cols.speed, row, line.speed, attr);
  // A six-digit speed (115200, 230400) fills the cell before the parity,
  // which then moves up to the data bits: "230400N8 1" instead of a digit
  // lost under the letter.
  const int parity_col = line.speed > 99999 ? cols.parity + 1 : cols.parity;
  put_status_text(parity_col, row, parity_letter(line.parity), attr);
  put_number(cols.data_bits, row, line.data_bits % 10, attr);
  put_number(cols.stop_bits, row, line.stop_bits % 10, attr);
}
