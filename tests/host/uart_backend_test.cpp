// The backends behind the emulated UART, as the serial driver sees them:
// a program that sends a command and waits for an event is woken by the
// answer at once, not at its deadline.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/clock.h"
#include "host/event_loop.h"
#include "host/line/loop_line.h"
#include "host/modem/hayes_modem.h"
#include "host/pc_host.h"
#include "pc/io_bus.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "support/telnet_server.h"

namespace host {
namespace {

constexpr uint16_t kCom1 = 0x3F8;

class UartBackend : public ::testing::Test {
 protected:
  UartBackend() { pc::set_host(&pc_host); }
  ~UartBackend() override {
    pc::uart(1).attach(nullptr);
    pc::set_host(nullptr);
  }

  void open_port(pc::LineBackend& line) {
    pc::uart(1).attach(&line);
    pc::outb(kCom1 + 3, 0x80);  // divisor latch
    pc::outb(kCom1 + 0, 96);    // 1200 bauds
    pc::outb(kCom1 + 1, 0);
    pc::outb(kCom1 + 3, 0x03);  // 8N1
    pc::outb(kCom1 + 4, 0x0B);  // DTR, RTS, OUT2
  }
  // Polled sending, as a program without interrupts would.
  void send(const std::string& text) {
    for (char c : text) {
      while ((pc::inb(kCom1 + 5) & 0x20) == 0) pc::wait_for_event(pc::now_us() + 100'000);
      pc::outb(kCom1, static_cast<uint8_t>(c));
    }
  }
  // Waits (in poll) until `text` has arrived or `timeout_us` has passed.
  std::string receive_until(const std::string& text, uint64_t timeout_us) {
    std::string got;
    const uint64_t end = pc::now_us() + timeout_us;
    while (got.find(text) == std::string::npos && pc::now_us() < end) {
      if (pc::inb(kCom1 + 5) & 0x01) {
        got += static_cast<char>(pc::inb(kCom1));
      } else {
        // Small steps: a real peer gets some real time in each one.
        pc::wait_for_event(std::min(end, pc::now_us() + 10'000));
      }
    }
    return got;
  }
  bool carrier() { return (pc::inb(kCom1 + 6) & 0x80) != 0; }

  SimulatedClock clock;
  EventLoop loop{clock};
  PcHost pc_host{loop};
};

TEST_F(UartBackend, ModemAnswerWakesTheWaitingProgramAtOnce) {
  HayesModem modem(loop);
  open_port(modem);
  const uint64_t start = pc::now_us();
  send("ATE0\r");
  EXPECT_EQ(receive_until("OK\r\n", 60'000'000), "ATE0\r\r\nOK\r\n");
  EXPECT_LT(pc::now_us() - start, 1'000'000u);  // nowhere near the minute allowed
  EXPECT_FALSE(carrier());
}

TEST_F(UartBackend, ModemDialsThroughTheUartAndRaisesCarrier) {
  zoka_test::TelnetServer server({.greeting = "BBS\r\n"});
  clock.set_real_wait_ms(5);
  HayesModem modem(loop);
  open_port(modem);
  send("ATE0DT127.0.0.1:" + std::to_string(server.port()) + "\r");
  EXPECT_NE(receive_until("CONNECT 1200\r\n", 5'000'000).find("CONNECT 1200"), std::string::npos);
  EXPECT_TRUE(carrier());
  EXPECT_EQ(receive_until("BBS\r\n", 5'000'000), "BBS\r\n");
  send("hi");
  EXPECT_EQ(receive_until("hi", 5'000'000), "hi");
}

TEST_F(UartBackend, LoopEchoesThroughTheUartWithoutWaitingForTheDeadline) {
  LoopLine line(loop);
  open_port(line);
  send("ping");
  const uint64_t start = pc::now_us();
  EXPECT_EQ(receive_until("ping", 60'000'000), "ping");
  EXPECT_LT(pc::now_us() - start, 1'000'000u);
  EXPECT_TRUE(carrier());
}

}  // namespace
}  // namespace host
