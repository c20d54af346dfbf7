// delay_ms and tick_count on the simulated clock.
#include "base/timing.h"

#include <gtest/gtest.h>

#include "pc/machine.h"
#include "support/sim_host.h"

namespace {

TEST(DelayMs, ZeroReturnsAtOnceWithoutPumping) {
  zoka_test::SimHost host;
  const uint64_t pumps = host.pump_count();
  delay_ms(0);
  EXPECT_EQ(host.now_us(), 0u);
  EXPECT_EQ(host.pump_count(), pumps);
}

TEST(DelayMs, LongestDelayBlocksUntilItsDeadline) {
  zoka_test::SimHost host;
  delay_ms(65535);
  EXPECT_EQ(host.now_us(), 65535u * 1000);
  // One jump of the clock, not a loop of small steps.
  EXPECT_LE(host.pump_count(), 2u);
}

TEST(DelayMs, EventsDuringTheWaitDoNotShortenIt) {
  zoka_test::SimHost host;
  int fired = 0;
  host.at(30'000, [&] { ++fired; });
  host.at(70'000, [&] { ++fired; });
  delay_ms(100);
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(host.now_us(), 100'000u);
}

TEST(TickCount, FollowsTheClockAtTheBiosRate) {
  zoka_test::SimHost host(zoka_test::SimHost::local_time(2024, 3, 15, 0, 0, 0));
  const uint32_t start = tick_count();
  host.advance_us(10'000'000);  // no pump: the count must still move
  const uint32_t after = tick_count();
  EXPECT_NEAR(static_cast<double>(after - start), 182.065, 1.0);
}

}  // namespace
