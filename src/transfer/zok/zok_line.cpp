// Reading and sending ZOK lines, with the keyboard watched and the
// remaining count moved on as characters pass; the first speed estimate
// and the check level's text, which the send and the receive share.
#include <cstring>

#include "base/timing.h"
#include "input/keyboard.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "pc/machine.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"
#include "transfer/line_output.h"
#include "transfer/menus/status_window.h"
#include "transfer/zok/zok.h"
#include "transfer/zok/zok_codec.h"

namespace {
constexpr KeyCode kCtrlX = 24;
constexpr uint8_t kCr = 0x0D;
// Every 101 characters on the line, the remaining count drops by 66.
constexpr int kProgressChars = 101;
constexpr int kProgressBytes = 66;
constexpr char kBreak[] = "#BREAK#";

int line_failure(ZokLineEnd end, const char* message) {
  zok_line_end = end;
  zok_window.message(message);
  alarm_beep(1);
  delay_ms(2000);
  return 0;
}

// `line_chars` of the line in progress have passed: the speed and the time
// left are shown again once the refresh period is over.
void refresh_progress(int line_chars) {
  if (!zok_progress.active || !progress_refresh_due()) return;
  const int32_t estimate =
      zok_progress.bytes_done + static_cast<int32_t>(line_chars / kProgressChars * kProgressBytes);
  const int32_t speed = show_speed(zok_progress.start_us, transfer_clock_us(), estimate);
  if (speed > 0) zok_current_speed = speed;
  show_remaining_again(zok_current_speed);
}

// The packet line being sent, followed as its characters leave the
// transmit queue (the Ctrl-X test of wait_tx_room_unless takes no context).
struct LineOnWire {
  int queued = 0;       // characters of the line put in the queue
  int steps_shown = 0;  // progress steps of 101 characters shown
};
LineOnWire on_wire;

void follow_passed(int passed) {
  while ((on_wire.steps_shown + 1) * kProgressChars <= passed) {
    ++on_wire.steps_shown;
    show_remaining(zok_current_speed, 0, kProgressBytes);
  }
  refresh_progress(passed);
}

void follow_line_on_wire() {
  follow_passed(static_cast<int>(line_bytes_gone(static_cast<size_t>(on_wire.queued))));
}

bool follow_line_or_stop() {
  follow_line_on_wire();
  return ctrl_x_pressed();
}
}  // namespace

char zok_line_buffer[kZokLineLimit + 8];
int32_t zok_current_speed = 0;
ZokLineEnd zok_line_end = ZokLineEnd::line;
ZokProgress zok_progress;
bool zok_break_on_user_stop = false;
bool zok_drain_on_user_stop = false;

int zok_read_line(int timeout_s, bool quiet_time_out) {
  const int port = line_settings.port;
  std::memset(zok_line_buffer, 0, sizeof zok_line_buffer);
  zok_line_end = ZokLineEnd::line;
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
          return line_failure(ZokLineEnd::remote_break, "Abandon du Remote.");
        return count;
      }
      zok_line_buffer[count++] = static_cast<char>(byte);
      if (count % kProgressChars == 0) {
        show_remaining(zok_current_speed, 0, kProgressBytes);
        refresh_progress(count);
      }
      continue;
    }
    while (key_waiting())
      if (get_key() == kCtrlX) {
        // Before the notice's pause: a caller gone meanwhile may be
        // followed by the next, who must not get this break.
        if (zok_break_on_user_stop && port_carrier(port)) zok_send_break();
        if (zok_drain_on_user_stop) drain_line_after_stop();
        return line_failure(ZokLineEnd::user_stop, "Abandon utilisateur");
      }
    refresh_progress(count);
    const uint64_t now = pc::now_us();
    // Without a time-out the wait still wakes once a second, and as often
    // as the progress is refreshed.
    uint64_t deadline = now + 1'000'000;
    if (timeout_s > 0) {
      if (!clock_running) {
        clock_running = true;
        quiet_since = now;
      }
      const uint64_t limit = quiet_since + static_cast<uint64_t>(timeout_s) * 1'000'000;
      if (now > limit) {
        if (!quiet_time_out) return line_failure(ZokLineEnd::time_out, "Time out");
        zok_line_end = ZokLineEnd::time_out;
        return 0;
      }
      deadline = limit + 1;
    }
    if (zok_progress.active && progress_refresh_at() < deadline) deadline = progress_refresh_at();
    pc::wait_for_event(deadline);
  }
}

void zok_send_break() {
  line_put(kCr);
  line_write_text(kBreak);
  line_put(kCr);
  wait_transmit_drained(line_settings.port);
}

int zok_send_packet(const char* line, int length, SendMode mode) {
  const int port = line_settings.port;
  on_wire = LineOnWire{};
  const auto stopped = [] {
    alarm_beep(1);
    zok_window.message("Envoi stoppé par User !"_cp437);
    pc::dos_close(transfer_handle);
    transfer_handle = pc::kDosNoHandle;
    delay_ms(2000);
    zok_send_break();
    return 0;
  };
  for (int i = 0; i < length;) {
    if (!wait_tx_room_unless(2, follow_line_or_stop)) return stopped();
    if (mode == kSendSlow) delay_ms(120);
    int piece = mode == kSendSlow ? 1 : length - i;
    const int room = port_tx_free(port) - 1;
    if (piece > room) piece = room;
    // `piece` fits; on a closed port the bytes go nowhere, as port_put's do.
    port_put_block(port, reinterpret_cast<const uint8_t*>(line + i), static_cast<size_t>(piece));
    i += piece;
    on_wire.queued = i;
    follow_line_on_wire();
  }
  line_put(kCr);
  ++on_wire.queued;
  // The line is sent once it has left the queue: the window follows it
  // at the line's pace, a Ctrl-X meanwhile still breaks, and the wait for
  // its acknowledgement starts when the receiver can give one.
  const auto follow = [](size_t passed) { follow_passed(static_cast<int>(passed)); };
  if (!wait_line_sent(static_cast<size_t>(on_wire.queued), follow, ctrl_x_pressed))
    return stopped();
  return 1;
}

int32_t zok_speed_estimate() {
  if (line_settings.v23_active && line_settings.speed == 75) return 87;
  return static_cast<int32_t>(line_settings.speed / 300) * 21;
}

const char* zok_level_text(int level, bool sender) {
  if (level <= 0) return "CheckSum";
  if (level == 1) return sender ? "CRC" : "CRC ";
  if (level == 2) return "CRC + zok II";
  if (level == 3) return "CRC + zok III";
  return "CRC";
}
