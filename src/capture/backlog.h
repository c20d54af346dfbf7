// Back-log of everything shown (replay viewer comes with its own module).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint16_t kBacklogCapacity = 20000;

// A ring of capacity + 1 bytes: the bytes held run from oldest_pos
// (inclusive) to write_pos (exclusive); one slot always stays free.
struct Backlog {
  uint8_t* buffer = nullptr;
  uint16_t capacity = kBacklogCapacity;
  uint16_t write_pos = 0;
  uint16_t oldest_pos = 0;
  uint16_t fill = 0;
};
extern Backlog backlog;

// Allocates and clears the ring; false when there is no memory for it.
bool backlog_init();
bool backlog_allocate();  // same as backlog_init
// The position after `pos` in the ring.
inline uint16_t backlog_next(uint16_t pos) {
  return pos >= backlog.capacity ? 0 : static_cast<uint16_t>(pos + 1);
}
// Inline: every byte shown passes here.
inline void backlog_store(uint8_t byte) {
  if (!backlog.buffer) return;
  backlog.buffer[backlog.write_pos] = byte;
  backlog.write_pos = backlog_next(backlog.write_pos);
  if (backlog.fill < backlog.capacity)
    ++backlog.fill;
  else
    backlog.oldest_pos = backlog_next(backlog.oldest_pos);
}
// backlog_store of each of `count` bytes.
void backlog_store_run(const uint8_t* bytes, size_t count);
void backlog_unstore();
