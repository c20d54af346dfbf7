// I/O port space of the emulated PC: devices register handlers for port
// ranges; unclaimed ports read 0xFF and ignore writes, as on an ISA bus.
#pragma once
#include <cstdint>

namespace pc {

class IoHandler {
 public:
  virtual ~IoHandler() = default;
  virtual uint8_t io_read(uint16_t port) = 0;
  virtual void io_write(uint16_t port, uint8_t value) = 0;
};

void io_map(uint16_t first_port, uint16_t count, IoHandler* handler);
void io_unmap(uint16_t first_port, uint16_t count, IoHandler* handler);

uint8_t inb(uint16_t port);
void outb(uint16_t port, uint8_t value);

}  // namespace pc
