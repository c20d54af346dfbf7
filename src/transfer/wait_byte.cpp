// The timed byte reader. Its seconds clock is the machine's monotonic
// clock in whole seconds, so midnight or a changed time of day cannot
// stretch or cut a wait; between tests of the line it blocks in the host's
// poll until the next second or an event.
#include <algorithm>

#include "input/keyboard.h"
#include "pc/machine.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "transfer/services.h"

namespace {
constexpr KeyCode kCtrlX = 24;
constexpr uint64_t kMicrosPerSecond = 1000000;

uint64_t clock_seconds() {
  return pc::now_us() / kMicrosPerSecond;
}

// Discards the keys typed while a transfer waits, but for Ctrl-X.
bool ctrl_x_among_keys() {
  while (key_waiting())
    if (get_key() == kCtrlX) return true;
  return false;
}

}  // namespace

int wait_byte_unless(int period_s, int periods, bool (*stop_asked)()) {
  const int port = line_settings.port;
  uint64_t noted = clock_seconds();
  int counter = 0;
  while (!port_rx_ready(port)) {
    if (stop_asked()) return kWaitUserAbort;
    const uint64_t now = clock_seconds();
    if (now - noted > static_cast<uint64_t>(period_s < 0 ? 0 : period_s)) {
      ++counter;
      noted = now;
    }
    if (counter > periods) return kWaitTimeout;
    pc::wait_for_event((now + 1) * kMicrosPerSecond);
  }
  return port_get(port);
}

int wait_byte(int period_s, int periods) {
  return wait_byte_unless(period_s, periods, ctrl_x_among_keys);
}

void purge_line() {
  while (wait_byte(1, 1) != kWaitTimeout) {
  }
}

void drain_line_until_quiet(uint64_t quiet_us, uint64_t longest_us) {
  const int port = line_settings.port;
  const uint64_t start = pc::now_us();
  uint64_t heard = start;
  uint8_t dropped[256];
  for (;;) {
    // Once the caller is gone nothing more of its can come: what follows
    // is a new caller's.
    if (!port_carrier(port)) return;
    const uint64_t now = pc::now_us();
    if (now - heard >= quiet_us || now - start >= longest_us) return;
    if (port_rx_ready(port)) {
      port_get_block(port, dropped, sizeof dropped);
      heard = pc::now_us();
      continue;
    }
    pc::wait_for_event(std::min(heard + quiet_us, start + longest_us));
  }
}

void drain_line_after_stop() {
  drain_line_until_quiet(1'500'000, 30'000'000);
}

bool ctrl_x_pressed() {
  return key_waiting() && get_key() == kCtrlX;
}
