// Interrupt-driven driver for the 8250/16450 serial ports COM1..COM4.
// The wire behind a port (what only the line itself can tell or do) closes
// the file.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "pc/line_backend.h"

bool port_open(int port, uint32_t speed, uint8_t parity, uint8_t data_bits, uint8_t stop_bits,
               uint16_t tx_queue_size, uint16_t rx_queue_size);
void port_close(int port);
bool port_is_open(int port);
// port_put and port_put_text wait for room when the transmit queue is
// full (see port_write_all): no byte is dropped while the line takes bytes.
// A line that takes none for 10 s is stalled: the wait gives up and the
// rest is not queued, rather than freezing the program.
void port_put(int port, uint8_t byte);
void port_put_text(int port, const char* text);
// The next received byte; 0 when none is queued or the port is closed.
uint8_t port_get(int port);
// The bulk forms of port_get and port_put, for code that moves blocks.
// port_get_block takes up to `max` queued bytes, never waits, and leaves
// RTS as that many port_get calls would. port_put_block queues as many of
// the `count` bytes as fit, letting the interrupt handler move bytes to
// the line between pieces as port_put's interrupt window does, starts the
// transmitter as port_put does, and returns how many it queued; it never
// waits.
size_t port_get_block(int port, uint8_t* buffer, size_t max);
// port_get_block for a run: takes queued bytes while `accepted[byte]` is
// set, at most `max`, stopping before the first byte it does not accept.
size_t port_get_run(int port, uint8_t* buffer, size_t max, const std::array<bool, 256>& accepted);
size_t port_put_block(int port, const uint8_t* bytes, size_t count);
// Blocks in the machine's wait until the transmit queue has room for
// `bytes` (at most its size), woken by the host events that move the
// queue into the line. true: the room is there; false: the port is
// closed, or `stop` (asked before each wait, may be empty) said to stop.
// Called with interrupts off (from a handler), it turns them on for the
// wait, as the handler that empties the queue must run, and off again.
bool port_wait_tx_room(int port, size_t bytes, const std::function<bool()>& stop = {});
// Queues all `count` bytes, waiting for room (port_wait_tx_room) whenever
// the queue is full. Returns how many it queued: `count`, or fewer when the
// port closed or `stop` (asked before each wait) said to stop.
size_t port_write_all(int port, const uint8_t* bytes, size_t count,
                      const std::function<bool()>& stop = {});
void port_unget(int port, uint8_t byte);
// The program polls this in its loops: an empty answer is where it would
// otherwise wait, so the machine gets a (rate-limited) service point.
bool port_rx_ready(int port);
// Bytes in the receive queue (0 when closed), the count at which RTS goes
// down on a port that controls it, and how many bytes port_unget could
// still push back (0 when closed).
uint16_t port_rx_pending(int port);
uint16_t port_rx_high_mark(int port);
size_t port_rx_room(int port);
// The transmit queue's size (0 when closed).
uint16_t port_tx_size(int port);
uint16_t port_tx_free(int port);
uint16_t port_tx_pending(int port);
void port_flush_tx(int port);
void port_flush_rx(int port);
bool port_carrier(int port);
bool port_cts(int port);
void port_set_dtr(int port, bool on);
void port_break(int port);
void port_set_flow_mode(int port, uint8_t mode);
void port_set_rts_control(int port, bool on);
void port_set_address(int port, uint16_t base, uint8_t irq);
uint16_t port_base_address(int port);
int port_irq(int port);
void setup_flow_control(int port);

// The wire behind a port of the driver, for what only the line itself can
// tell or do (why a call failed, where another program attaches, calling
// a line that places its own call again).
// The backend of the UART model at `port`'s address; nullptr when none.
pc::LineBackend* port_backend(int port);

// True when the line at `port` places its own call and its carrier is gone:
// call_again() would call it.
bool port_line_can_call_again(int port);
