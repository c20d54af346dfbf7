// Bytes from a transfer to the line port: a full transmit queue is waited
// on in the host's poll, never dropped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

void line_put(uint8_t byte);
void line_write(const uint8_t* bytes, size_t count);
void line_write_text(const char* text);
// Blocks until the transmit queue holds at least `room` free bytes (at most
// its size).
void wait_tx_room(uint16_t room);
// The same, asking `stop` while it waits; false when `stop` said so.
bool wait_tx_room_unless(uint16_t room, bool (*stop)());
// How many of the last `queued` bytes put in the transmit queue have left:
// what it holds ahead of them goes first.
size_t line_bytes_gone(size_t queued);
// Waits until the transmit queue is empty. On the way `follow` is told
// how many of the last `queued` bytes put in it have left, each time the
// line takes more, and once they all have; false when `stop` said so.
bool wait_line_sent(size_t queued, const std::function<void(size_t)>& follow,
                    const std::function<bool()>& stop);
