// Reading and sending ZOK lines, with the keyboard watched and the
// remaining count moved on as characters pass.
#include <cstring>

#include "base/timing.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "pc/machine.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "transfer/line_output.h"
#include "transfer/status_window.h"
#include "transfer/zok.h"
#include "transfer/zok_codec.h"

namespace {
constexpr KeyCode kCtrlX = 24;
constexpr uint8_t kCr = 0x0D;
// Every 101 characters on the line, the remaining count drops by 66.
constexpr int kProgressChars = 101;
constexpr int kProgressBytes = 66;
constexpr char kBreak[] = "#BREAK#";

bool ctrl_x_pressed() {
  return key_waiting() && get_key() == kCtrlX;
}

int line_failure(const char* message) {
  zok_window.message(message);
  alarm_beep(1);
  delay_ms(2000);
  return 0;
}
}  // namespace

char zok_line_buffer[kZokLineLimit + 8];
int32_t zok_current_speed = 0;

int zok_read_line(int timeout_s) {
  const int port = line_settings.port;
  std::memset(zok_line_buffer, 0, sizeof zok_line_buffer);
  int count = 0;
  bool clock_running = false;
  uint64_t quiet_since = 0;
  for (;;) {
    if (count == kZokLineLimit) return count;
    if (port_rx_ready(port)) {
      clock_running = false;
      const uint8_t byte = port_get(port);
      if (byte == kCr) {
        // A CR with nothing before it (as the one a "#BREAK#" starts
        // with) ends no line.
        if (count == 0) continue;
        if (std::strncmp(zok_line_buffer, kBreak, sizeof kBreak - 1) == 0)
          return line_failure("Abandon du Remote.");
        return count;
      }
      zok_line_buffer[count++] = static_cast<char>(byte);
      if (count % kProgressChars == 0) show_remaining(zok_current_speed, 0, kProgressBytes);
      continue;
    }
    while (key_waiting())
      if (get_key() == kCtrlX) return line_failure("Abandon utilisateur");
    const uint64_t now = pc::now_us();
    // Without a time-out the wait still wakes once a second.
    uint64_t deadline = now + 1'000'000;
    if (timeout_s > 0) {
      if (!clock_running) {
        clock_running = true;
        quiet_since = now;
      }
      const uint64_t limit = quiet_since + static_cast<uint64_t>(timeout_s) * 1'000'000;
      if (now > limit) return line_failure("Time out");
      deadline = limit + 1;
    }
    pc::wait_for_event(deadline);
  }
}

int zok_send_packet(const char* line, int length, SendMode mode) {
  const int port = line_settings.port;
  for (int i = 0; i < length;) {
    if (!wait_tx_room_unless(2, ctrl_x_pressed)) {
      alarm_beep(1);
      zok_window.message("Envoi stoppé par User !"_cp437);
      pc::dos_close(transfer_handle);
      transfer_handle = pc::kDosNoHandle;
      delay_ms(2000);
      line_put(kCr);
      line_write_text(kBreak);
      line_put(kCr);
      return 0;
    }
    if (mode == kSendSlow) delay_ms(120);
    // Up to the next progress step in one go, as the queue has room.
    int piece = mode == kSendSlow ? 1 : kProgressChars - i % kProgressChars;
    if (piece > length - i) piece = length - i;
    const int room = port_tx_free(port) - 1;
    if (piece > room) piece = room;
    for (int k = 0; k < piece; ++k) port_put(port, static_cast<uint8_t>(line[i + k]));
    i += piece;
    if (i % kProgressChars == 0) show_remaining(zok_current_speed, 0, kProgressBytes);
  }
  line_put(kCr);
  return 1;
}
