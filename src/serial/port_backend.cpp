#include "serial/port_backend.h"

#include "pc/uart.h"
#include "serial/port_driver.h"

const pc::LineBackend* port_backend(int port) {
  const uint16_t base = port_base_address(port);
  for (int com = 1; com <= 4; ++com) {
    const pc::Uart8250& uart = pc::uart(com);
    if (uart.base() == base) return uart.backend();
  }
  return nullptr;
}
