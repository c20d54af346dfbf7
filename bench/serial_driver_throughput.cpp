// Bytes through the UART model and the serial driver alone, both ways: a
// backend that always has data (or room), the interrupt handler moving
// bytes between the chip and the queues, the program reading or queueing.
// Shows how much of a line's budget the emulated hardware path takes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "pc/machine.h"
#include "pc/uart.h"
#include "serial/port_driver.h"

namespace {

class StillHost final : public pc::Host {
 public:
  uint64_t now_us() override { return now_us_ += 1000; }  // every service point may pump
  std::time_t wall_time() override { return 1710496800; }
  void pump(uint64_t) override {}

 private:
  uint64_t now_us_ = 0;
};

class EndlessLine final : public pc::LineBackend {
 public:
  // Fills the whole request, so a read never comes back short while data is on. With sending_data
  // off it gives nothing, which keeps received bytes out of the send runs.
  size_t read(uint8_t* buffer, size_t max) override {
    if (!sending_data) return 0;
    std::memset(buffer, 'x', max);
    return max;
  }
  size_t write_room() override { return 1 << 20; }
  size_t write(const uint8_t*, size_t count) override {
    // Counts what has reached the line, not what was queued; the send loop ends on this figure.
    written += count;
    return count;
  }
  pc::ModemInputs modem_inputs() override { return {true, true, true, false}; }
  void set_modem_outputs(bool, bool) override {}
  void set_format(const pc::LineFormat&) override {}
  void set_break(bool) override {}
  std::string describe() const override { return "endless"; }
  size_t written = 0;
  bool sending_data = true;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  StillHost host;
  pc::set_host(&host);
  EndlessLine line;
  pc::uart(1).attach(&line);
  if (!port_open(1, 57600, 0, 8, 1, 4096, 10240)) return 1;

  constexpr size_t kBytes = 64u << 20;
  const auto receive = [&](bool blocks) {
    line.sending_data = true;
    uint8_t block[4096];
    size_t received = 0;
    const auto start = std::chrono::steady_clock::now();
    while (received < kBytes) {
      if (blocks) {
        // The min cuts the last request to what is left, so received stops at kBytes exactly. When
        // nothing is queued, the pump below gives the driver its chance to fetch more.
        received += port_get_block(1, block, std::min(sizeof block, kBytes - received));
      } else {
        // The count is tested here too, as the line never runs dry and readiness alone might not
        // end the loop.
        while (received < kBytes && port_rx_ready(1)) {
          port_get(1);
          ++received;
        }
      }
      pc::pump_now();
    }
    // Bytes taken from the line beyond kBytes may still be queued; they belong to no run. The
    // flush falls inside the timed span.
    port_flush_rx(1);
    return kBytes / seconds_since(start) / 1e6;
  };
  const auto send = [&](bool blocks) {
    line.sending_data = false;
    // Without this the second send run would find the total already reached and end at once.
    line.written = 0;
    uint8_t block[4096];
    std::memset(block, 'y', sizeof block);
    size_t queued = 0;
    const auto start = std::chrono::steady_clock::now();
    // Waits for the line, not the queue: once queued reaches kBytes, the min gives 0 and only the
    // pump runs until the rest has drained.
    while (line.written < kBytes) {
      if (blocks) {
        queued += port_put_block(1, block, std::min(sizeof block, kBytes - queued));
      } else {
        while (queued < kBytes && port_tx_free(1) > 0) {
          port_put(1, 'y');
          ++queued;
        }
      }
      pc::pump_now();
    }
    // 64 MiB is 67,108,864 bytes, so 0.5 s gives 134.2 MB/s.
    return kBytes / seconds_since(start) / 1e6;
  };

  // At 8 data bits, no parity and one stop bit a byte takes ten bits: 57600 / 10 = 5760 bytes/s,
  // the 0.0058 printed.
  std::printf("receive, port_get:       %6.1f MB/s (57600 bauds is 0.0058 MB/s)\n", receive(false));
  std::printf("receive, port_get_block: %6.1f MB/s\n", receive(true));
  std::printf("send, port_put:          %6.1f MB/s\n", send(false));
  std::printf("send, port_put_block:    %6.1f MB/s\n", send(true));
  port_close(1);
  return 0;
}
