#include "capture/backlog.h"

#include <new>

namespace {

uint16_t previous_pos(uint16_t pos) {
  return pos == 0 ? backlog.capacity : pos - 1;
}

}  // namespace

Backlog backlog;

bool backlog_init() {
  if (!backlog.buffer) backlog.buffer = new (std::nothrow) uint8_t[backlog.capacity + 1]();
  backlog.write_pos = backlog.oldest_pos = backlog.fill = 0;
  return backlog.buffer != nullptr;
}

bool backlog_allocate() {
  return backlog_init();
}

// The fill always counts the bytes really held: an empty ring gives
// nothing back, and a full one shrinks by the byte taken (it would
// otherwise keep dropping its oldest byte for a slot that is free).
void backlog_unstore() {
  if (!backlog.buffer || backlog.fill == 0) return;
  backlog.write_pos = previous_pos(backlog.write_pos);
  --backlog.fill;
}
