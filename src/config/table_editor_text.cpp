#include "config/table_editor_text.h"

#include <cstring>

#include "screen/screen.h"

void write_blanks(uint8_t col, uint8_t row, int count, uint8_t attr) {
  char blanks[81];
  if (count > 80) count = 80;
  std::memset(blanks, ' ', count);
  blanks[count] = '\0';
  put_text_at(col, row, blanks, attr);
}

void show_help_line(uint8_t row, const char* key, const char* meaning) {
  put_text_at(3, row, key, kAttrHighlight);
  put_text_at(10, row, meaning, kAttrDialog);
}
