// The program's side of the two queues. The handler owns tx_tail and
// rx_head; counts change here only with interrupts off.
#include <algorithm>
#include <cstring>

#include "pc/cpu.h"
#include "pc/io_bus.h"
#include "pc/machine.h"
#include "serial/port_driver.h"
#include "serial/port_lines_internal.h"

using namespace port_driver;

namespace {

// Longest sleep of a transmit-room wait. A serial device's CTS rise comes
// with no host event (its modem lines are read at service points), so a
// wait on a CTS-controlled line looks again soon; any other line's room
// comes with an event, and the bound only guards against one that forgets.
constexpr uint64_t kCtsRecheck_us = 10'000;
constexpr uint64_t kRoomRecheck_us = 100'000;
// A wait without a stop of its own (a typed key, a command string) gives up
// once nothing has left the queue for this long: a peer that stopped
// reading must not freeze the whole program behind one key.
constexpr uint64_t kStalledLine_us = 10'000'000;

// With the holding register empty the UART interrupts at once: sending starts.
void start_transmitter(const PortState& p) {
  if ((pc::inb(p.io_ier) & kIerTransmit) == 0) pc::outb(p.io_ier, ier_value(p, true));
}

// What port_get does to RTS after the count came down from `before` to
// p.rx_count: it writes MCR at every count at or above the threshold, so
// the last of those writes decides.
void rts_after_taking(const PortState& p, uint16_t before) {
  if (!p.rts_control || before == p.rx_count || before - 1 < p.rx_high) return;
  pc::outb(p.io_mcr, p.rx_count > p.rx_high ? kMcrDtrOut2 : kMcrDtrRtsOut2);
}

// Takes `count` of the queued bytes into `buffer`, leaving RTS as that
// many port_get calls would; the caller has interrupts off.
void take_received(PortState& p, uint8_t* buffer, size_t count) {
  const uint16_t before = p.rx_count;
  const size_t first = std::min<size_t>(count, p.rx_slots - p.rx_tail);
  std::memcpy(buffer, p.rx_buffer + p.rx_tail, first);
  std::memcpy(buffer + first, p.rx_buffer, count - first);
  p.rx_tail = ring_advance(p.rx_tail, count, p.rx_slots);
  p.rx_count = static_cast<uint16_t>(before - count);
  rts_after_taking(p, before);
  resume_receive_if_room(p);
}

uint16_t tx_room(const PortState& p) {
  return static_cast<uint16_t>(p.tx_size - p.tx_count);
}

// Turns interrupts on for a wait that needs the handler, and back off.
class InterruptsOnForWait {
 public:
  InterruptsOnForWait() : were_off_(!pc::interrupts_enabled()) {
    if (were_off_) pc::enable_interrupts();
  }
  ~InterruptsOnForWait() {
    if (were_off_) pc::disable_interrupts();
  }
  InterruptsOnForWait(const InterruptsOnForWait&) = delete;
  InterruptsOnForWait& operator=(const InterruptsOnForWait&) = delete;

 private:
  bool were_off_;
};

}  // namespace

namespace port_driver {

void resume_receive_if_room(PortState& p) {
  if (!p.rx_held || p.rx_count > p.rx_high) return;
  p.rx_held = 0;
  pc::outb(p.io_ier, static_cast<uint8_t>(pc::inb(p.io_ier) | kIerReceive));
}

}  // namespace port_driver

// Also called by the keyboard hook, hence interrupts left as they were.
void port_put(int port, uint8_t byte) {
  while (open_port(port) && port_wait_tx_room(port, 1)) {
    PortState& p = port_table[port];
    pc::InterruptsOff interrupts_off;
    if (p.tx_count < p.tx_size) {
      p.tx_buffer[p.tx_head] = byte;
      p.tx_head = ring_advance(p.tx_head, 1, p.tx_size);
      ++p.tx_count;
      start_transmitter(p);
      return;
    }
  }
}

size_t port_put_block(int port, const uint8_t* bytes, size_t count) {
  if (!open_port(port) || bytes == nullptr) return 0;
  size_t queued = 0;
  for (;;) {
    size_t piece = 0;
    {
      pc::InterruptsOff interrupts_off;
      if (!open_port(port)) break;
      PortState& p = port_table[port];
      if (p.tx_count == 0) p.tx_head = p.tx_tail = 0;  // as the receive queue does
      piece = std::min<size_t>(count - queued, tx_room(p));
      const size_t first = std::min<size_t>(piece, p.tx_size - p.tx_head);
      std::memcpy(p.tx_buffer + p.tx_head, bytes + queued, first);
      std::memcpy(p.tx_buffer, bytes + queued + first, piece - first);
      p.tx_head = ring_advance(p.tx_head, piece, p.tx_size);
      p.tx_count = static_cast<uint16_t>(p.tx_count + piece);
      start_transmitter(p);
    }  // the handler runs here and moves what the line takes
    queued += piece;
    if (piece == 0 || queued == count) break;
  }
  return queued;
}

void port_put_text(int port, const char* text) {
  if (!open_port(port) || text == nullptr) return;
  port_write_all(port, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

size_t port_write_all(int port, const uint8_t* bytes, size_t count,
                      const std::function<bool()>& stop) {
  if (!open_port(port) || bytes == nullptr) return 0;
  size_t queued = port_put_block(port, bytes, count);
  while (queued < count) {
    // Half the queue at least, when that much is left: a slow line wakes
    // the program once per half queue rather than once per byte.
    const size_t wanted = std::min<size_t>(count - queued, port_table[port].tx_size / 2u);
    if (!port_wait_tx_room(port, wanted, stop)) break;
    queued += port_put_block(port, bytes + queued, count - queued);
  }
  return queued;
}

namespace {

// What port_get's quick path leaves here: an empty or closed port, a held
// receive, and a count at or above the RTS threshold.
uint8_t get_rts_or_empty(int port) {
  if (!open_port(port)) return 0;
  PortState& p = port_table[port];
  if (p.rx_count == 0) return 0;
  const uint8_t byte = p.rx_buffer[p.rx_tail];
  p.rx_tail = ring_advance(p.rx_tail, 1, p.rx_slots);
  pc::InterruptsOff interrupts_off;
  --p.rx_count;
  // Below the threshold RTS is already up: the count came down through
  // the threshold, where the write below raised it (or a flush or the
  // open did), so the write is left out there.
  if (p.rts_control && p.rx_count >= p.rx_high)
    pc::outb(p.io_mcr, p.rx_count > p.rx_high ? kMcrDtrOut2 : kMcrDtrRtsOut2);
  resume_receive_if_room(p);
  return byte;
}

}  // namespace

uint8_t port_get(int port) {
  if (!open_port(port)) return 0;
  PortState& p = port_table[port];
  if (p.rx_count == 0 || p.rx_held || (p.rts_control && p.rx_count - 1 >= p.rx_high))
    return get_rts_or_empty(port);
  const uint8_t byte = p.rx_buffer[p.rx_tail];
  p.rx_tail = static_cast<uint16_t>(p.rx_tail + 1u == p.rx_slots ? 0 : p.rx_tail + 1u);
  pc::InterruptsOff interrupts_off;
  --p.rx_count;
  return byte;
}

bool port_rx_ready(int port) {
  if (!open_port(port)) return false;
  if (port_table[port].rx_count == 0) pc::service_point();
  return port_table[port].rx_count > 0;
}

uint16_t port_rx_pending(int port) {
  return open_port(port) ? port_table[port].rx_count : 0;
}

uint16_t port_rx_high_mark(int port) {
  return open_port(port) ? port_table[port].rx_high : 0;
}

size_t port_rx_room(int port) {
  return open_port(port) ? port_table[port].rx_slots - port_table[port].rx_count : 0;
}

uint16_t port_tx_size(int port) {
  return open_port(port) ? port_table[port].tx_size : 0;
}

size_t port_get_block(int port, uint8_t* buffer, size_t max) {
  if (!open_port(port) || buffer == nullptr) return 0;
  PortState& p = port_table[port];
  pc::InterruptsOff interrupts_off;
  const size_t taken = std::min<size_t>(max, p.rx_count);
  take_received(p, buffer, taken);
  return taken;
}

size_t port_get_run(int port, uint8_t* buffer, size_t max, const std::array<bool, 256>& accepted) {
  if (!open_port(port) || buffer == nullptr) return 0;
  PortState& p = port_table[port];
  pc::InterruptsOff interrupts_off;
  const size_t limit = std::min<size_t>(max, p.rx_count);
  size_t taken = 0;
  for (uint32_t at = p.rx_tail; taken < limit && accepted[p.rx_buffer[at]]; ++taken)
    if (++at == p.rx_slots) at = 0;
  take_received(p, buffer, taken);
  return taken;
}

// A full queue still has the slot kept for one pushed-back byte; only a
// second push-back into a full queue replaces the newest byte.
void port_unget(int port, uint8_t byte) {
  if (!open_port(port)) return;
  PortState& p = port_table[port];
  pc::InterruptsOff interrupts_off;
  p.rx_tail = static_cast<uint16_t>(p.rx_tail == 0 ? p.rx_slots - 1 : p.rx_tail - 1);
  p.rx_buffer[p.rx_tail] = byte;
  if (p.rx_count < p.rx_slots && p.rx_count < UINT16_MAX) {
    ++p.rx_count;
  } else {
    // The pushed-back byte took the newest byte's slot, so the write index
    // steps back with it and the next received byte lands after it.
    p.rx_head = p.rx_tail;
  }
}

// An empty or full answer is where the program would otherwise wait, so
// the machine gets a (rate-limited) service point.
uint16_t port_tx_free(int port) {
  if (!open_port(port)) return 0;
  const PortState& p = port_table[port];
  if (p.tx_count == p.tx_size) pc::service_point();
  return tx_room(p);
}

uint16_t port_tx_pending(int port) {
  if (!open_port(port)) return 0;
  if (port_table[port].tx_count > 0) pc::service_point();
  return port_table[port].tx_count;
}

bool port_wait_tx_room(int port, size_t bytes, const std::function<bool()>& stop) {
  if (!open_port(port)) return false;
  if (tx_room(port_table[port]) >= std::min<size_t>(bytes, port_table[port].tx_size)) return true;
  const InterruptsOnForWait interrupts_on;
  const size_t wanted = std::min<size_t>(bytes, port_table[port].tx_size);
  uint16_t pending = port_table[port].tx_count;
  uint64_t moved_us = pc::now_us();
  while (tx_room(port_table[port]) < wanted) {
    if (stop && stop()) return false;
    if (!open_port(port)) return false;
    if (port_table[port].tx_count != pending) {
      pending = port_table[port].tx_count;
      moved_us = pc::now_us();
    } else if (!stop && pc::now_us() - moved_us >= kStalledLine_us) {
      return false;
    }
    const bool cts_watched = port_table[port].flow_mode != 1;
    // The host events that let the line take more (the descriptor
    // writable, a pacing timer) end the wait; the transmit interrupt that
    // follows moves the queue on.
    pc::wait_for_event(pc::now_us() + (cts_watched ? kCtsRecheck_us : kRoomRecheck_us));
    if (!open_port(port)) return false;
  }
  return true;
}

void port_flush_tx(int port) {
  if (!open_port(port)) return;
  PortState& p = port_table[port];
  pc::InterruptsOff interrupts_off;
  p.tx_head = p.tx_tail = p.tx_count = 0;
}

void port_flush_rx(int port) {
  if (!open_port(port)) return;
  PortState& p = port_table[port];
  pc::InterruptsOff interrupts_off;
  p.rx_head = p.rx_tail = p.rx_count = 0;
  // RTS may be down and the receive held from a full queue; with nothing
  // left for port_get to take, nothing else would raise them again.
  if (p.rts_control) pc::outb(p.io_mcr, kMcrDtrRtsOut2);
  resume_receive_if_room(p);
}
