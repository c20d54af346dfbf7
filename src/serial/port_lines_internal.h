// Shared between the files of the serial driver: the two IRQ lines, the
// PortState each line's handler serves, and small helpers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "serial/port_driver.h"

// The state of each port, seen only by the driver's files (and its tests).
struct PortState {
  uint8_t vector;
  uint8_t irq_bit;
  uint8_t irq_enable_mask;
  uint8_t eoi;
  void (*handler)();
  void (*saved_vector)();
  uint32_t saved_speed;  // wide enough for 115200 and 230400
  uint8_t saved_lcr, saved_ier, saved_mcr;
  uint8_t saved_pic_mask;
  uint8_t is_open;
  uint8_t flow_mode;
  uint8_t rts_control;
  // The receive queue filled up: the handler leaves received bytes in the
  // UART (its receive interrupt off), so that a line that can wait holds
  // them back, until the program has taken the queue down to rx_high.
  uint8_t rx_held;
  uint16_t io_data, io_ier, io_iir, io_lcr, io_mcr, io_lsr, io_msr;
  uint8_t* tx_buffer;
  uint16_t tx_size, tx_tail, tx_head, tx_count;
  uint8_t* rx_buffer;
  uint16_t rx_size, rx_high, rx_tail, rx_head, rx_count;
  // Slots of rx_buffer: rx_size + 1, the extra one for a byte pushed back
  // into a full queue.
  uint32_t rx_slots;
};

extern PortState port_table[5];  // index 1..4

namespace port_driver {

constexpr uint16_t kPicCommand = 0x20;
constexpr uint16_t kPicMask = 0x21;

// Register values the driver writes.
constexpr uint8_t kLcrDivisorLatch = 0x80;
constexpr uint8_t kLcrBreak = 0x40;
constexpr uint8_t kIerNoTransmit = 0x0D;  // received data, line status, modem status
constexpr uint8_t kIerAll = 0x0F;
constexpr uint8_t kIerTransmit = 0x02;
constexpr uint8_t kIerReceive = 0x01;
constexpr uint8_t kMcrDtrRtsOut2 = 0x0B;
constexpr uint8_t kMcrDtrOut2 = 0x09;
constexpr uint8_t kMcrDtr = 0x01;
constexpr uint8_t kMcrOut2 = 0x08;
constexpr uint8_t kLsrDataReady = 0x01;
constexpr uint8_t kLsrThre = 0x20;
constexpr uint8_t kMsrCts = 0x10;
constexpr uint8_t kMsrDcd = 0x80;

enum Line { kLineIrq4 = 0, kLineIrq3 = 1 };

inline bool valid_port(int port) {
  return port >= 1 && port <= 4;
}
inline bool open_port(int port) {
  return valid_port(port) && port_table[port].is_open != 0;
}
inline Line line_of(const PortState& p) {
  return p.vector == 0x0C ? kLineIrq4 : kLineIrq3;
}

// The PortState each line's handler serves (nullptr: none).
extern PortState* line_port[2];

// The handler entries installed as vectors.
void irq4_handler();
void irq3_handler();

// A queue index moved on by `n` (at most the queue's size) without a
// division: the byte paths run this for every byte or block.
inline uint16_t ring_advance(uint16_t index, size_t n, uint32_t size) {
  const size_t moved = index + n;
  return static_cast<uint16_t>(moved >= size ? moved - size : moved);
}

// The interrupt enable value with or without the transmit interrupt; the
// receive interrupt stays off while the receive queue is held.
inline uint8_t ier_value(const PortState& p, bool transmit) {
  const uint8_t value = transmit ? kIerAll : kIerNoTransmit;
  return p.rx_held ? static_cast<uint8_t>(value & ~kIerReceive) : value;
}

// The queue has room again (down to rx_high): the receive interrupt comes
// back on and the UART's waiting bytes follow. Interrupts are off.
void resume_receive_if_room(PortState& p);

// The divisor latch value for `speed` (pc::uart_divisor_for: 115200 /
// speed within the 16 bits, 8002h for 230400).
uint16_t divisor_for(uint32_t speed);

}  // namespace port_driver
