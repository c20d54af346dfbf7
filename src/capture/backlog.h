// Back-log of everything shown (replay viewer comes with its own module).
#pragma once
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
void backlog_store(uint8_t byte);
void backlog_unstore();
// The position after `pos` in the ring.
uint16_t backlog_next(uint16_t pos);
