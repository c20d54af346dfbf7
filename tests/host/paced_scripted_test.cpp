// Pacing at the line rate, and the timed script of the test line, both on
// the simulated clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/clock.h"
#include "host/line/paced_line.h"
#include "support/test_line.h"

namespace host {
namespace {

using zoka_test::TestLine;

class Simulated : public ::testing::Test {
 protected:
  void run_until_us(uint64_t t) {
    while (clock.now_us() < t) loop.run_once(t);
  }
  SimulatedClock clock;
  EventLoop loop{clock};
};

TEST(LineCharTime, CountsStartDataParityAndStopBits) {
  EXPECT_EQ(line_char_time_us({.baud = 1200, .data_bits = 8, .parity = 0, .stop_bits = 1}),
            8334u);  // 10 bits
  EXPECT_EQ(line_char_time_us({.baud = 1200, .data_bits = 7, .parity = 2, .stop_bits = 1}),
            8334u);  // 7E1 is 10 bits too
  EXPECT_EQ(line_char_time_us({.baud = 300, .data_bits = 7, .parity = 1, .stop_bits = 2}),
            36667u);  // 11 bits
}

TEST_F(Simulated, PacedReceiveDeliversAtTheLineRateAndWakesTheWaiter) {
  auto script = std::make_unique<TestLine>(loop);
  TestLine& remote = *script;
  PacedLine line(loop, std::move(script));
  line.set_format({.baud = 1200, .data_bits = 8, .parity = 0, .stop_bits = 1});
  remote.deliver_now(std::string(120, 'x'));
  loop.run_once(0);

  // A waiting program (run_once with no deadline of its own) is woken at
  // each character time and gets the bytes one by one.
  std::vector<uint64_t> arrivals;
  uint8_t buffer[64];
  while (arrivals.size() < 120) {
    const size_t n = line.read(buffer, sizeof buffer);
    for (size_t i = 0; i < n; ++i) arrivals.push_back(clock.now_us());
    if (arrivals.size() < 120) loop.run_once(kNoDeadline);
  }
  // 120 characters of 10 bits at 1200 bauds: one second, less the burst.
  EXPECT_GE(arrivals.back() - arrivals.front(), 980'000u);
  EXPECT_LE(arrivals.back() - arrivals.front(), 1'000'000u);
}

TEST_F(Simulated, PacedSendHoldsTheUartBackUntilTheCharacterHasGone) {
  auto script = std::make_unique<TestLine>(loop);
  TestLine& remote = *script;
  PacedLine line(loop, std::move(script));
  line.set_format({.baud = 300, .data_bits = 8, .parity = 0, .stop_bits = 1});
  const std::string text = "ATDT3615\r";
  size_t sent = 0;
  while (sent < text.size()) {
    if (line.write_room() > 0) {
      sent += line.write(reinterpret_cast<const uint8_t*>(text.data()) + sent, 1);
    } else {
      loop.run_once(kNoDeadline);
    }
  }
  const auto& times = remote.sent_times();
  ASSERT_EQ(times.size(), text.size());
  EXPECT_GE(times.back() - times[PacedLine::kBurstChars],
            (text.size() - 1 - PacedLine::kBurstChars) * 33'333u);
}

// A host that wakes the program only once a millisecond (poll's grain):
// the line still keeps its rate to 1 %, both ways, at every speed.
TEST_F(Simulated, PacedLineKeepsItsRateWhenWokenEachMillisecond) {
  for (uint32_t baud : {9600u, 57600u, 115200u, 230400u}) {
    auto script = std::make_unique<TestLine>(loop);
    TestLine& remote = *script;
    PacedLine line(loop, std::move(script));
    line.set_format({.baud = baud, .data_bits = 8, .parity = 0, .stop_bits = 1});
    remote.deliver_now(std::string(baud, 'r'));
    const std::string out(256, 's');
    size_t received = 0;
    size_t sent = 0;
    const uint64_t start = clock.now_us();
    while (clock.now_us() < start + 1'000'000) {
      clock.advance_to(clock.now_us() + 1000);
      loop.run_once(0);
      uint8_t buffer[256];
      for (size_t n; (n = line.read(buffer, sizeof buffer)) > 0;) received += n;
      const size_t room = std::min(line.write_room(), out.size());
      sent += line.write(reinterpret_cast<const uint8_t*>(out.data()), room);
    }
    const double expected = baud / 10.0;  // 8N1: ten bits a character
    EXPECT_NEAR(received, expected, expected / 100) << baud << " bauds, received";
    EXPECT_NEAR(sent, expected, expected / 100) << baud << " bauds, sent";
  }
}

TEST_F(Simulated, TestLineDeliversOnTimeAndInjectsFailures) {
  TestLine remote(loop);
  remote.deliver_at(1'000'000, "CONNECT 1200\r\n");
  remote.set_inputs_at(1'000'000, {.dcd = true, .cts = true, .dsr = true});
  remote.deliver_at(2'000'000, "lost");
  remote.drop_carrier_at(1'500'000);
  uint8_t buffer[64];

  run_until_us(999'999);
  EXPECT_EQ(remote.read(buffer, sizeof buffer), 0u);
  run_until_us(1'000'000);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), remote.read(buffer, sizeof buffer)),
            "CONNECT 1200\r\n");
  EXPECT_TRUE(remote.modem_inputs().dcd);
  run_until_us(3'000'000);
  EXPECT_FALSE(remote.modem_inputs().dcd);
  EXPECT_EQ(remote.read(buffer, sizeof buffer), 0u);  // never came: the carrier dropped first

  remote.refuse_writes(true);
  EXPECT_EQ(remote.write(reinterpret_cast<const uint8_t*>("x"), 1), 0u);
  remote.refuse_writes(false);
  remote.limit_write_room(2);
  EXPECT_EQ(remote.write(reinterpret_cast<const uint8_t*>("abc"), 3), 2u);
  EXPECT_EQ(remote.take_sent(), "ab");
  EXPECT_EQ(remote.sent_times().front(), 3'000'000u);

  remote.corrupt_with([](uint8_t byte, uint64_t index) { return index % 2 ? byte ^ 0x20 : byte; });
  remote.deliver_now("abcd");
  loop.run_once(0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), remote.read(buffer, sizeof buffer)),
            "aBcD");
}

}  // namespace
}  // namespace host
