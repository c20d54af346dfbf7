// Sending a configured text with its escapes: '~' waits half a second,
// '^' + 'A'..']' sends a control code, "^&" sends the password text.
#include <cstring>

#include "base/fold_ascii.h"
#include "base/timing.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"

namespace {

constexpr uint16_t kPauseMs = 500;
constexpr uint16_t kCharacterGapMs = 10;

void send_text(const char* text, bool inside_password) {
  for (const char* p = text; *p;) {
    if (*p == '~') {
      delay_ms(kPauseMs);
      ++p;
      continue;
    }
    delay_ms(kCharacterGapMs);
    if (*p == '^') {
      const char next = p[1];
      if (next == 0) return;
      if (next >= 'A' && next <= ']') {
        port_put(line_settings.port, static_cast<uint8_t>(next - 0x40));
        p += 2;
      } else if (next == '&' && !inside_password) {
        // A copy, so a password written without its NUL cannot run on.
        char password[sizeof password_text];
        std::memcpy(password, password_text, sizeof password);
        password[sizeof password - 1] = 0;
        send_text(password, true);
        p += 2;
      } else {
        ++p;  // the caret is dropped; what follows is an ordinary character
      }
      continue;
    }
    auto byte = static_cast<uint8_t>(*p);
    if (line_settings.data_bits < 8) fold_to_ascii(byte);
    port_put(line_settings.port, byte);
    ++p;
  }
}

}  // namespace

void send_command_string(const char* text) {
  if (text) send_text(text, false);
}
