// The serial driver on the emulated PC: four UART models, each on a test
// line, a simulated clock, interrupts on, the controller at power-on.
#pragma once
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/session.h"
#include "pc/cpu.h"
#include "pc/io_bus.h"
#include "pc/machine.h"
#include "pc/pic.h"
#include "pc/uart.h"
#include "serial/port_driver.h"
#include "serial/port_lines_internal.h"
#include "support/sim_host.h"
#include "support/test_line.h"

namespace zoka_test {

// Reproducible bytes of every value for a stream through the driver.
inline std::string random_bytes(size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

class PortDriverTest : public testing::Test {
 protected:
  void SetUp() override {
    standard_ports();
    pc::pic_reset();
    pc::enable_interrupts();
    session_state.command_line_mode = 0;
    for (int n = 1; n <= 4; ++n) {
      pc::uart(n).attach(&lines[n]);
      pc::uart(n).reset();
      lines[n].take_events();
    }
  }

  void TearDown() override {
    for (int n = 1; n <= 4; ++n) {
      port_close(n);
      pc::uart(n).attach(nullptr);
    }
  }

  // Whatever an earlier test in this process left: closed, at the standard
  // addresses, CTS ignored, RTS left alone.
  static void standard_ports() {
    static const uint16_t kBase[5] = {0, 0x3F8, 0x2F8, 0x3E8, 0x2E8};
    static const uint8_t kIrq[5] = {0, 4, 3, 4, 3};
    for (int n = 1; n <= 4; ++n) {
      port_close(n);
      port_set_address(n, kBase[n], kIrq[n]);
      port_set_flow_mode(n, 1);
      port_set_rts_control(n, false);
    }
  }

  bool open(int port, uint16_t tx = 1024, uint16_t rx = 1024) {
    const bool opened = port_open(port, 9600, 0, 8, 1, tx, rx);
    lines[port].take_events();
    return opened;
  }

  // One host pump: the UARTs exchange with their lines, interrupts run.
  void pump() { pc::pump_now(); }

  // Pumps until the line has handed over everything it holds.
  void pump_until_received(int port) {
    for (int guard = 0; guard < 100000; ++guard) {
      if (lines[port].waiting() == 0 && pc::uart(port).pending_receive() == 0) return;
      pump();
    }
    FAIL() << "the bytes never arrived";
  }

  std::string drain(int port) {
    std::string got;
    while (port_table[port].rx_count > 0) got += static_cast<char>(port_get(port));
    return got;
  }

  // Takes `count` bytes one port_get at a time, pumping whenever the queue
  // is empty (or gives up after many pumps): the program reading its line.
  std::string take_pumping(int port, size_t count) {
    std::string got;
    for (int guard = 0; guard < 1000000 && got.size() < count; ++guard) {
      if (port_rx_ready(port))
        got += static_cast<char>(port_get(port));
      else
        pump();
    }
    return got;
  }

  uint8_t reg(int port, int offset) {
    return pc::inb(static_cast<uint16_t>(port_table[port].io_data + offset));
  }

  SimHost host;
  TestLine lines[5];
};

}  // namespace zoka_test
