#include "transfer/line_output.h"

#include <cstring>

#include "pc/machine.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"

bool wait_tx_room_unless(uint16_t room, bool (*stop)()) {
  const int port = line_settings.port;
  if (!port_is_open(port)) return true;
  // A port closed meanwhile ends the wait as room would: the put after it does nothing.
  return port_wait_tx_room(port, room, [stop] { return stop && stop(); }) || !port_is_open(port);
}

void wait_tx_room(uint16_t room) {
  wait_tx_room_unless(room, nullptr);
}

void line_put(uint8_t byte) {
  wait_tx_room(1);
  port_put(line_settings.port, byte);
}

void line_write(const uint8_t* bytes, size_t count) {
  port_write_all(line_settings.port, bytes, count);
}

void line_write_text(const char* text) {
  line_write(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

size_t line_bytes_gone(size_t queued) {
  const size_t left = port_tx_pending(line_settings.port);
  return queued > left ? queued - left : 0;
}

bool wait_line_sent(size_t queued, const std::function<void(size_t)>& follow,
                    const std::function<bool()>& stop) {
  const int port = line_settings.port;
  if (port_is_open(port) && !port_wait_tx_room(port, port_tx_size(port), [&] {
        follow(line_bytes_gone(queued));
        return stop && stop();
      }))
    return !port_is_open(port);
  follow(queued);
  return true;
}
