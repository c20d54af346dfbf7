#include "pc/io_bus.h"

#include <array>

namespace pc {
namespace {

// One slot per port of the 64K I/O space: a table lookup per access, as the
// address decoding of a bus would do. Zero-initialised before any code
// runs, so devices may map themselves from static constructors.
constinit std::array<IoHandler*, 0x10000> g_handlers{};

std::array<IoHandler*, 0x10000>& handlers() {
  return g_handlers;
}

}  // namespace

void io_map(uint16_t first_port, uint16_t count, IoHandler* handler) {
  auto& table = handlers();
  for (uint32_t port = first_port; port < uint32_t{first_port} + count && port < 0x10000; ++port)
    table[port] = handler;
}

void io_unmap(uint16_t first_port, uint16_t count, IoHandler* handler) {
  auto& table = handlers();
  for (uint32_t port = first_port; port < uint32_t{first_port} + count && port < 0x10000; ++port)
    if (table[port] == handler) table[port] = nullptr;
}

uint8_t inb(uint16_t port) {
  IoHandler* handler = handlers()[port];
  return handler != nullptr ? handler->io_read(port) : 0xFF;
}

void outb(uint16_t port, uint8_t value) {
  IoHandler* handler = handlers()[port];
  if (handler != nullptr) handler->io_write(port, value);
}

}  // namespace pc
