/*
 * Sends an open text file down the serial line byte by byte, as if it were typed. Before a byte
 * goes out, Escape is checked, the terminal step runs while received bytes wait, and the byte is
 * folded, filtered and paced. The end of the file and Escape both close the handle, so the caller
 * must not close it again.
 */
#include "transfer/ascii/ascii_send.h"

#include "base/fold_ascii.h"
#include "base/session.h"
#include "base/timing.h"
#include "capture/capture_links.h"
#include "input/keyboard.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "transfer/line_output.h"

namespace {

constexpr KeyCode kEscape = 27;
constexpr uint8_t kSub = 0x1A;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
// A Videotex server takes "Envoi" (DC3 H) as the end of a line.
constexpr uint8_t kVideotexEnd[] = {0x13, 0x48};
constexpr uint16_t kPacedCharacterMs = 130;
constexpr int kBufferBytes = 512;

// Reads a waiting key; true when it is Escape (the others are dropped).
bool escape_pressed() {
  while (key_waiting())
    if (get_key() == kEscape) return true;
  return false;
}

void stop_by_escape(int handle) {
  alarm_beep(1);
  save_screen();
  put_text_at(30, 10, " Envoi stoppé par ESC "_cp437, 0x70);
  port_flush_tx(line_settings.port);
  pc::dos_close(handle);
  delay_ms(2000);
  restore_screen();
}

}  // namespace

void ascii_send(int handle, SendMode mode) {
  const int port = line_settings.port;
  uint8_t buffer[kBufferBytes];
  for (;;) {
    const int32_t got = pc::dos_read(handle, buffer, sizeof buffer);
    // A read error (below 0) ends the send just as the end of the file (0) does.
    if (got <= 0) break;
    for (int32_t i = 0; i < got; ++i) {
      if (escape_pressed()) return stop_by_escape(handle);
      while (port_rx_ready(port) && capture_links.terminal_step) capture_links.terminal_step();
      uint8_t byte = buffer[i];
      if (line_settings.data_bits < 8) fold_to_ascii(byte);
      // Line ends are built from LF alone: "A" CR LF goes out as "A" CR. SUB is skipped and does
      // not end the send.
      if (byte == kSub || byte == kCr) continue;
      if (byte == kLf) byte = kCr;
      if (mode != kSendPlain) delay_ms(kPacedCharacterMs);
      // Room for two bytes, because a Videotex line end puts two.
      if (!wait_tx_room_unless(2, escape_pressed)) return stop_by_escape(handle);
      const bool videotex = session_state.emulation == Emulation::kVideotex;
      if (videotex && byte == kCr) {
        port_put(port, kVideotexEnd[0]);
        port_put(port, kVideotexEnd[1]);
      } else {
        port_put(port, byte);
      }
      if (byte == kCr) delay_ms(ascii_line_end_delay_ms(line_settings.speed));
    }
  }
  pc::dos_close(handle);
}
