// The built-in modem on a simulated clock, driven as the UART drives it:
// one byte at a time, with simulated time passing between them. Real peers
// get a few real milliseconds per turn before the clock jumps.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "host/clock.h"
#include "host/event_loop.h"
#include "host/modem/hayes_modem.h"

namespace host::testing {

class ModemFixture : public ::testing::Test {
 protected:
  ModemFixture() {
    clock.set_real_wait_ms(2);
    // No phonebook unless a test gives one.
    setenv("ZOKA_PHONEBOOK", "/nonexistent/zoka-phonebook", 1);
  }
  ~ModemFixture() override { unsetenv("ZOKA_PHONEBOOK"); }

  // Simulated time moves in steps of this much at most, so that a real
  // peer gets some real time (the clock's real wait) in every step.
  static constexpr uint64_t kStep_us = 10'000;

  // Lets `ms` of simulated time pass, serving the loop.
  void run_ms(uint64_t ms) {
    const uint64_t end = clock.now_us() + ms * 1000;
    while (clock.now_us() < end) loop.run_once(std::min(end, clock.now_us() + kStep_us));
    collect();
  }
  bool run_until(const std::function<bool()>& condition, uint64_t timeout_ms = 10'000) {
    const uint64_t end = clock.now_us() + timeout_ms * 1000;
    for (;;) {
      collect();
      if (condition()) return true;
      if (clock.now_us() >= end) return false;
      loop.run_once(std::min(end, clock.now_us() + kStep_us));
    }
  }
  // Bytes as the program types them, `gap_ms` apart.
  void type(const std::string& text, uint64_t gap_ms = 10) {
    for (char c : text) {
      const uint8_t byte = static_cast<uint8_t>(c);
      ASSERT_TRUE(run_until([&] { return modem.write_room() > 0; })) << "modem stalled";
      ASSERT_EQ(modem.write(&byte, 1), 1u);
      run_ms(gap_ms);
    }
  }
  void collect() {
    uint8_t buffer[512];
    size_t n;
    while ((n = modem.read(buffer, sizeof buffer)) > 0) {
      received.append(reinterpret_cast<char*>(buffer), n);
    }
  }
  bool wait_for(const std::string& text, uint64_t timeout_ms = 10'000) {
    return run_until([&] { return received.find(text) != std::string::npos; }, timeout_ms);
  }
  std::string take() {
    collect();
    return std::exchange(received, "");
  }
  bool dcd() { return modem.modem_inputs().dcd; }

  SimulatedClock clock;
  EventLoop loop{clock};
  HayesModem modem{loop};
  std::string received;
};

}  // namespace host::testing
