// How UART conditions reach the controller when handlers run: a handler
// that serves one condition still gets the others; a chip its handler
// never touches does not keep the line busy.
#include <gtest/gtest.h>

#include "pc/cpu.h"
#include "pc/io_bus.h"
#include "pc/pic.h"
#include "pc/uart.h"
#include "support/sim_host.h"
#include "support/test_line.h"

namespace {

using zoka_test::SimHost;
using zoka_test::TestLine;

int g_calls = 0;
uint16_t g_served_base = 0x3F8;
std::string g_seen;

// Reads IIR once and serves only that condition.
void one_condition_handler() {
  ++g_calls;
  pc::outb(0x20, 0x20);
  const uint8_t iir = pc::inb(g_served_base + 2);
  g_seen += std::to_string(iir);
  if (iir == 0x04) pc::inb(g_served_base);
  if (iir == 0x00) pc::inb(g_served_base + 6);
  if (iir == 0x06) pc::inb(g_served_base + 5);
}

class UartRequests : public testing::Test {
 protected:
  void SetUp() override {
    pc::pic_reset();
    pc::enable_interrupts();
    g_calls = 0;
    g_seen.clear();
    g_served_base = 0x3F8;
    for (int n : {1, 3}) {
      pc::uart(n).attach(&lines[n]);
      pc::uart(n).reset();
    }
    pc::set_vector(0x0C, one_condition_handler);
    pc::outb(0x21, 0xA8);
  }
  void TearDown() override {
    for (int n : {1, 3}) pc::uart(n).attach(nullptr);
    pc::set_vector(0x0C, nullptr);
  }

  void enable(uint16_t base, uint8_t ier) {
    pc::outb(base + 4, 0x08);
    pc::outb(base + 1, ier);
  }

  SimHost host;
  TestLine lines[5];
};

TEST_F(UartRequests, AConditionLeftAfterTheHandlerAsksAgain) {
  enable(0x3F8, 0x09);  // received data and modem status
  lines[1].inject("A");
  lines[1].set_cts(true);
  pc::pump_now();
  EXPECT_EQ(g_seen, "40");  // the data first, then the CTS change, never lost
  EXPECT_EQ(g_calls, 2);
}

TEST_F(UartRequests, AChipTheHandlerNeverTouchesDoesNotLoopTheLine) {
  enable(0x3F8, 0x01);
  enable(0x3E8, 0x01);
  g_served_base = 0x3E8;  // the handler serves COM3 only
  lines[1].inject("old");
  pc::pump_now();
  pc::pump_now();
  EXPECT_EQ(g_calls, 1);  // one request for COM1's data, then quiet
  lines[3].inject("n");
  pc::pump_now();
  EXPECT_EQ(g_seen, "14");
  EXPECT_EQ(pc::uart(1).pending_receive(), 3u);
}

TEST_F(UartRequests, ConditionsRaisedWhileInterruptsAreOffWaitForSti) {
  enable(0x3F8, 0x01);
  pc::disable_interrupts();
  lines[1].inject("x");
  pc::uart(1).service();
  pc::deliver_interrupts();
  EXPECT_EQ(g_calls, 0);
  pc::enable_interrupts();
  EXPECT_EQ(g_calls, 1);
}

// Bytes the UART could not take yet must not let the machine sleep.
TEST_F(UartRequests, AWaitDoesNotSleepOnBytesTheLineStillHolds) {
  enable(0x3F8, 0x01);
  static std::string received;
  received.clear();
  pc::set_vector(0x0C, [] {
    pc::outb(0x20, 0x20);
    while (pc::inb(0x3F8 + 5) & 1) received += static_cast<char>(pc::inb(0x3F8));
  });
  lines[1].inject(std::string(1000, 'b'));
  pc::wait_for_event(60'000'000);
  while (received.size() < 1000 && host.now_us() == 0) pc::wait_for_event(60'000'000);
  EXPECT_EQ(received.size(), 1000u);
  EXPECT_EQ(host.now_us(), 0u);
}

}  // namespace
