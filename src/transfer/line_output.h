// Bytes from a transfer to the line port: a full transmit queue is waited
// on in the host's poll, never dropped.
#pragma once
#include <cstddef>
#include <cstdint>

void line_put(uint8_t byte);
void line_write(const uint8_t* bytes, size_t count);
void line_write_text(const char* text);
// Blocks until the transmit queue holds at least `room` free bytes (at most
// its size).
void wait_tx_room(uint16_t room);
// The same, asking `stop` while it waits; false when `stop` said so.
bool wait_tx_room_unless(uint16_t room, bool (*stop)());
