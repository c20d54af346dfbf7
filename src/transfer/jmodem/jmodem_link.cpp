#include "transfer/jmodem/jmodem_link.h"

#include <cstdio>

#include "input/keyboard.h"
#include "pc/cp437.h"
#include "pc/machine.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "transfer/menus/status_window.h"
#include "transfer/services.h"

namespace {
constexpr int kSyncReads = 10;
constexpr int kSyncCans = 8;
// A byte read gives up after 3 to 4 s, a refused block's drain takes 1 s
// of quiet (5 s at most): the sender waits 9 to 10 s for its answer.
constexpr int kAnswerPeriods = 4;
constexpr uint64_t kRefusedQuietUs = 1'000'000;
constexpr uint64_t kRefusedLongestUs = 5'000'000;
constexpr uint64_t kSentMarginUs = 1'000'000;
constexpr uint64_t kBitsPerByte = 10;

int read_with(JmodemState& j, int periods) {
  const int c = wait_byte(1, periods);
  if (c == kWaitUserAbort) j.user_abort = true;
  return c < 0 ? -1 : c;
}

}  // namespace

int jmodem_read(JmodemState& j) {
  return read_with(j, 1);
}

int jmodem_read_answer(JmodemState& j) {
  return read_with(j, kAnswerPeriods);
}

bool jmodem_wait_sent(JmodemState& j) {
  const int port = line_settings.port;
  const uint64_t speed = line_settings.speed ? line_settings.speed : 75;
  const uint64_t deadline =
      pc::now_us() + port_tx_pending(port) * kBitsPerByte * 1'000'000 / speed + kSentMarginUs;
  pc::pump_now();
  while (port_tx_pending(port) != 0 && pc::now_us() < deadline) {
    if (ctrl_x_pressed()) j.user_abort = true;
    if (j.user_abort) return false;
    pc::wait_for_event(deadline);
  }
  return true;
}

void jmodem_refuse_block() {
  drain_line_until_quiet(kRefusedQuietUs, kRefusedLongestUs);
  jmodem_put(kJmodemNak);
}

void jmodem_put(uint8_t byte) {
  port_put(line_settings.port, byte);
}

bool jmodem_send_bytes(JmodemState& j, const uint8_t* bytes, size_t count) {
  bool shown = false;
  // Asked before each wait for room: the full port is shown, Ctrl-X stops.
  const auto full_or_stopped = [&] {
    if (!shown) put_text_at(1, 1, " Port Plein ", kAttrTitle);
    shown = true;
    if (ctrl_x_pressed()) j.user_abort = true;
    return j.user_abort;
  };
  const bool all = port_write_all(line_settings.port, bytes, count, full_or_stopped) == count;
  if (shown) put_text_at(1, 1, "            ", kAttrTitle);
  return all;  // false: Ctrl-X, or the port closed
}

void jmodem_cancel(int count) {
  for (int i = 0; i < count; ++i) jmodem_put(kJmodemCan);
}

bool jmodem_synchronise(JmodemState& j) {
  port_flush_rx(line_settings.port);
  jmodem_message(" Synchro Tx/Rx...");
  for (int i = 0; i < kSyncReads && !j.user_abort; ++i) {
    const int c = jmodem_read(j);
    if (c == kJmodemAck) return true;
    if (c == kJmodemNak) {
      jmodem_put(kJmodemAck);
      return true;
    }
    if (c == kJmodemCan) {
      jmodem_message("Annulé par l'autre."_cp437);
      return false;
    }
    jmodem_put(kJmodemNak);
  }
  jmodem_message(j.user_abort ? "Abandon Utilisateur" : "Time-Out!!!! STOP. ");
  alarm_beep(2);
  jmodem_cancel(kSyncCans);
  return false;
}

void jmodem_show(const JmodemState& j) {
  char text[16];
  std::snprintf(text, sizeof text, "%ld ",
                static_cast<long>(j.sending ? j.file_size - j.bytes : j.bytes));
  transfer_value(kValueColumn, 14, text, 7);
  std::snprintf(text, sizeof text, "%d ", j.speed);
  transfer_value(kValueColumn, 15, text, 7);
  std::snprintf(text, sizeof text, "%d ", j.block_number);
  transfer_value(kValueColumn, 16, text, 7);
  std::snprintf(text, sizeof text, "%d ", j.block_length);
  transfer_value(kValueColumn, 17, text, 7);
}

void jmodem_message(const char* text) {
  jmodem_window.message(text);
}
