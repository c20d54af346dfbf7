// The serial driver and the UART model under a random mix of wire bytes,
// modem line changes, a line that refuses or takes little, program calls
// and port reopening. Nothing may crash, the queues keep their invariants,
// and every byte the program reads (or the line gets) came in that order;
// with a small receive queue that fills often, none of the wire bytes is
// lost unless the program flushed or meddled with the chip.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <string>

#include "pc/cpu.h"
#include "pc/io_bus.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "serial/port_driver.h"
#include "serial/port_lines_internal.h"

namespace {

class StepHost final : public pc::Host {
 public:
  uint64_t now_us() override { return now_us_; }
  std::time_t wall_time() override { return 1710496800 + std::time_t(now_us_ / 1000000); }
  void pump(uint64_t deadline_us) override {
    now_us_ += 100;
    if (deadline_us > now_us_ && deadline_us != pc::kForever) now_us_ = deadline_us;
  }

 private:
  uint64_t now_us_ = 0;
};

class FuzzLine final : public pc::LineBackend {
 public:
  std::deque<uint8_t> incoming;
  std::string sent;
  pc::ModemInputs inputs{};
  size_t room = 1 << 20;
  bool refuse = false;

  size_t read(uint8_t* buffer, size_t max) override {
    size_t n = 0;
    while (n < max && !incoming.empty()) {
      buffer[n++] = incoming.front();
      incoming.pop_front();
    }
    return n;
  }
  size_t write_room() override { return room; }
  size_t write(const uint8_t* bytes, size_t count) override {
    if (refuse) return 0;
    const size_t n = count < room ? count : room;
    sent.append(reinterpret_cast<const char*>(bytes), n);
    room -= n;
    return n;
  }
  pc::ModemInputs modem_inputs() override { return inputs; }
  void set_modem_outputs(bool, bool) override {}
  void set_format(const pc::LineFormat&) override {}
  void set_break(bool) override {}
  std::string describe() const override { return "fuzz line"; }
};

// `got` is `all` with some bytes left out, order kept.
bool is_subsequence(const std::string& got, const std::string& all) {
  size_t at = 0;
  for (char c : got) {
    at = all.find(c, at);
    if (at == std::string::npos) return false;
    ++at;
  }
  return true;
}

void check_queues(int port) {
  const PortState& p = port_table[port];
  if (!p.is_open) return;
  if (p.rx_count > p.rx_slots || p.tx_count > p.tx_size) std::abort();
  if (p.rx_head != (p.rx_tail + p.rx_count) % p.rx_slots) std::abort();
  if (p.tx_head != (p.tx_tail + p.tx_count) % p.tx_size) std::abort();
}

struct Input {
  const uint8_t* data;
  size_t size;
  uint8_t next() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static StepHost host;
  pc::set_host(&host);
  pc::enable_interrupts();
  FuzzLine line;
  pc::uart(1).attach(&line);
  pc::uart(1).reset();
  port_set_flow_mode(1, 1);
  port_set_rts_control(1, false);
  // A receive queue small enough to fill often.
  if (!port_open(1, 9600, 0, 8, 1, 128, 1024)) std::abort();

  std::string wire, received, queued;
  bool order_checkable = true;  // a push-back or a stray register read reorders nothing we track
  bool rx_flushed = false;      // the program threw received bytes away
  Input in{data, size};
  while (in.size > 0) {
    const uint8_t op = in.next();
    switch (op % 12) {
      case 0: {
        const uint8_t count = in.next();
        for (int i = 0; i < count && in.size > 0; ++i) {
          const uint8_t byte = in.next();
          line.incoming.push_back(byte);
          wire += static_cast<char>(byte);
        }
        break;
      }
      case 1: {
        const uint8_t bits = in.next();
        line.inputs = {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
        break;
      }
      case 2:
        line.room = in.next();
        line.refuse = (op & 0x80) != 0;
        break;
      case 3: {
        if (op & 0x80) {
          uint8_t block[255];
          const uint8_t count = in.next();
          for (int i = 0; i < count; ++i) block[i] = in.next();
          const size_t taken = port_put_block(1, block, count);
          queued.append(reinterpret_cast<const char*>(block), taken);
          break;
        }
        // port_put waits for room: on a full queue that this line may never
        // drain, the wait would have no end.
        const uint8_t byte = in.next();
        if (port_tx_free(1) == 0) break;
        queued += static_cast<char>(byte);
        port_put(1, byte);
        break;
      }
      case 4:
        if (op & 0x80) {
          uint8_t block[255];
          const size_t got = port_get_block(1, block, in.next());
          received.append(reinterpret_cast<const char*>(block), got);
          break;
        }
        if (port_rx_ready(1)) received += static_cast<char>(port_get(1));
        break;
      case 5:
        port_unget(1, in.next());
        order_checkable = false;
        break;
      case 6:
      case 7:
        pc::pump_now();
        break;
      case 8:
        port_set_flow_mode(1, in.next() & 1);
        port_set_rts_control(1, (op & 0x80) != 0);
        break;
      case 9:
        if (op & 0x80) {
          port_flush_rx(1);
          rx_flushed = true;
        }
        if (op & 0x40) {
          port_flush_tx(1);
          order_checkable = false;
        }
        break;
      case 10: {
        // The program misbehaving with the chip: any register, any value.
        const uint8_t reg = in.next() & 7;
        uint8_t value = in.next();
        // Left open, the divisor latch hides the receiver from any handler
        // (a real chip loops the same way); only the driver opens it.
        if (reg == 3) value &= 0x7F;
        if (op & 0x80) {
          pc::outb(static_cast<uint16_t>(0x3F8 + reg), value);
        } else {
          pc::inb(static_cast<uint16_t>(0x3F8 + reg));
        }
        order_checkable = false;
        break;
      }
      case 11:
        port_close(1);
        if (!port_open(1, static_cast<uint16_t>(in.next() * 300), op & 3, 5 + (op >> 2 & 3), 1,
                       static_cast<uint16_t>(in.next() << 4),
                       static_cast<uint16_t>(in.next() << 4)))
          std::abort();
        order_checkable = false;
        break;
    }
    check_queues(1);
  }
  // Everything the line still holds comes in as the program keeps reading:
  // a full queue held the line back, it never dropped a byte.
  for (int quiet = 0; quiet < 64;) {
    pc::pump_now();
    const size_t before = received.size();
    while (port_rx_ready(1)) received += static_cast<char>(port_get(1));
    quiet = received.size() == before ? quiet + 1 : 0;
  }
  check_queues(1);
  if (order_checkable && !is_subsequence(received, wire)) std::abort();
  if (order_checkable && !rx_flushed && received != wire) std::abort();
  if (order_checkable && !is_subsequence(line.sent, queued)) std::abort();

  port_close(1);
  pc::uart(1).attach(nullptr);
  return 0;
}
