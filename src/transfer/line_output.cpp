#include "transfer/line_output.h"

#include <cstring>

#include "pc/machine.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"

namespace {
// The queue drains at a pump; when the line itself is full, wait a little
// in the host's poll for it to take more.
constexpr uint64_t kRoomPoll_us = 1000;
}  // namespace

bool wait_tx_room_unless(uint16_t room, bool (*stop)()) {
  const int port = line_settings.port;
  if (!port_is_open(port)) return true;
  const uint16_t size = port_table[port].tx_size;
  if (room > size) room = size;
  while (port_is_open(port) && port_tx_free(port) < room) {
    if (stop && stop()) return false;
    pc::pump_now();
    if (port_tx_free(port) >= room) break;
    pc::wait_for_event(pc::now_us() + kRoomPoll_us);
  }
  return true;
}

void wait_tx_room(uint16_t room) {
  wait_tx_room_unless(room, nullptr);
}

void line_put(uint8_t byte) {
  wait_tx_room(1);
  port_put(line_settings.port, byte);
}

void line_write(const uint8_t* bytes, size_t count) {
  const int port = line_settings.port;
  while (count > 0) {
    if (!port_is_open(port)) return;
    uint16_t room = port_tx_free(port);
    if (room == 0) {
      wait_tx_room(1);
      continue;
    }
    const size_t piece = count < room ? count : room;
    for (size_t i = 0; i < piece; ++i) port_put(port, bytes[i]);
    bytes += piece;
    count -= piece;
  }
}

void line_write_text(const char* text) {
  line_write(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}
