// Waiting on the machine: the simulated clock jumps to deadlines and
// scheduled events, and events taken in at a pump run their interrupts.
#include <gtest/gtest.h>

#include <string>

#include "pc/io_bus.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "support/sim_host.h"
#include "support/test_line.h"

namespace {

using zoka_test::SimHost;
using zoka_test::TestLine;

TEST(MachineWait, WaitUntilReachesTheDeadlineAtOnce) {
  SimHost host;
  pc::wait_until(65'535'000);
  EXPECT_EQ(pc::now_us(), 65'535'000u);
}

TEST(MachineWait, WaitForEventWakesAtTheScheduledEvent) {
  SimHost host;
  bool ran = false;
  host.at(2'000'000, [&] { ran = true; });
  pc::wait_for_event(60'000'000);
  EXPECT_TRUE(ran);
  EXPECT_EQ(pc::now_us(), 2'000'000u);
}

TEST(MachineWait, AnEventInjectedAtAPumpKeepsTheClock) {
  SimHost host;
  int calls = 0;
  host.on_pump([&] { return ++calls == 1; });
  pc::wait_for_event(10'000'000);
  EXPECT_EQ(pc::now_us(), 0u);
  pc::wait_for_event(10'000'000);
  EXPECT_EQ(pc::now_us(), 10'000'000u);
}

TEST(MachineWait, ServicePointPumpsAtMostOnceAMillisecond) {
  SimHost host;
  const uint64_t before = host.pump_count();
  for (int i = 0; i < 100; ++i) pc::service_point();
  EXPECT_EQ(host.pump_count(), before);
  host.advance_us(1000);
  // The clock is not read at every one.
  for (int i = 0; i < pc::kServiceClockCheckPeriod; ++i) pc::service_point();
  EXPECT_EQ(host.pump_count(), before + 1);
  for (int i = 0; i < 100; ++i) pc::service_point();
  EXPECT_EQ(host.pump_count(), before + 1);
}

// Reads COM1's receiver until its data-ready bit drops.
std::string drain_com1() {
  std::string got;
  while (pc::inb(0x3FD) & 0x01) got += static_cast<char>(pc::inb(0x3F8));
  return got;
}

// A wait while the backend still holds bytes refills the UART from it
// without a host pump, yet pumps the host often enough to see keys; the
// simulated clock stands still while bytes flow.
TEST(MachineWait, BytesTheBackendHoldsComeInOrderAndTheHostIsStillPumped) {
  SimHost host;
  TestLine line;
  std::string sent;
  for (size_t i = 0; i < 40 * pc::Uart8250::kWireBufferSize; ++i)
    sent += static_cast<char>('A' + i % 23);
  line.inject(sent);
  pc::uart(1).attach(&line);
  pc::uart(1).reset();
  pc::pump_now();
  bool pumped = false;
  host.on_pump([&] {
    pumped = true;  // where a typed key would be taken in
    return false;
  });

  std::string got;
  int waits = 0;
  while (got.size() < sent.size() && waits < 1000) {
    got += drain_com1();
    if (got.size() == sent.size()) break;
    if (!pumped) ++waits;
    pc::wait_for_event(1'000'000);
  }
  EXPECT_TRUE(pumped);
  EXPECT_LT(waits, 40);
  EXPECT_EQ(got, sent);
  EXPECT_EQ(pc::now_us(), 0u);
  pc::uart(1).attach(nullptr);
}

TEST(MachineWait, WithoutAHostNothingBlocks) {
  pc::set_host(nullptr);
  pc::wait_until(pc::kForever);
  pc::wait_for_event(pc::kForever);
  pc::service_point();
  EXPECT_EQ(pc::now_us(), 0u);
}

}  // namespace
