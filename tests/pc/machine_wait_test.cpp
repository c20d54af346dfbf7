// Waiting on the machine: the simulated clock jumps to deadlines and
// scheduled events, and events taken in at a pump run their interrupts.
#include <gtest/gtest.h>

#include "pc/machine.h"
#include "support/sim_host.h"

namespace {

using zoka_test::SimHost;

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
  for (int i = 0; i < 16; ++i) pc::service_point();  // the clock is not read at every one
  EXPECT_EQ(host.pump_count(), before + 1);
  for (int i = 0; i < 100; ++i) pc::service_point();
  EXPECT_EQ(host.pump_count(), before + 1);
}

TEST(MachineWait, WithoutAHostNothingBlocks) {
  pc::set_host(nullptr);
  pc::wait_until(pc::kForever);
  pc::wait_for_event(pc::kForever);
  pc::service_point();
  EXPECT_EQ(pc::now_us(), 0u);
}

}  // namespace
