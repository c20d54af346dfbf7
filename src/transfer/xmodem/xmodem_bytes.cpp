#include "transfer/xmodem/xmodem_bytes.h"

#include <cstdio>

#include "base/timing.h"
#include "screen/screen.h"

namespace xmodem {

void show_one_k(const char* mode_text) {
  put_text_at(36, 10, "Y", kAttrTitle);
  show_mode(mode_text);
}

void show_mode(const char* text) {
  put_text_at(kValueColumn, kTimeLeftRow, text, kAttrValue);
}

void show_number(uint8_t row, long value) {
  char text[16];
  std::snprintf(text, sizeof text, "%ld", value);
  transfer_value(kValueColumn, row, text, kRemainingWidth);
}

}  // namespace xmodem

void transfer_end(const TransferStatusWindow& window, const char* message, int beeps) {
  window.message(message);
  alarm_beep(beeps);
  delay_ms(2000);
}
