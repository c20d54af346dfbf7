// BIOS ticks and timer channel 0 follow the local time of day; the DOS
// date and time the wall clock.
#include <gtest/gtest.h>

#include <cstdlib>

#include "pc/bios_data.h"
#include "pc/dos.h"
#include "pc/io_bus.h"
#include "pc/machine.h"
#include "pc/timer.h"
#include "support/sim_host.h"

namespace {

using zoka_test::SimHost;

// Writing 0x00 to the control port latches channel 0, so both halves belong to one instant. The
// low byte is read in its own statement because the operands of | have no fixed order and the port
// gives low, then high.
uint16_t latch_channel0() {
  pc::outb(0x43, 0x00);
  const uint8_t low = pc::inb(0x40);
  return static_cast<uint16_t>(low | pc::inb(0x40) << 8);
}

// The time base a DOS program builds from the ticks and the latched count.
uint64_t elapsed_us_since(uint32_t start_ticks) {
  // The count runs down from 65535, so 65535 - count is the part of the tick already elapsed. At
  // 0.8381 microseconds a count, a full run adds 65535 * 8381 / 10000 = 54924, just under the
  // 54925 of the next tick, and so the sum does not step back when the tick count rises.
  const uint16_t count = latch_channel0();
  const uint64_t t = uint64_t(pc::bda_read32(pc::kBdaTickCount) - start_ticks) * 54925;
  return t + ((65535 - count) * 8381 + t % 10000) / 10000;
}

// The rate is about 18.2065 ticks a second, with the fraction dropped only at the end: one hour is
// 65543, but ten hours are 655434, not 655430.
TEST(BiosTicks, CountFromLocalMidnight) {
  const struct {
    int hour, minute, second;
    uint32_t ticks;
  } cases[] = {
      {0, 0, 0, 0}, {0, 0, 1, 18}, {1, 0, 0, 65543}, {10, 0, 0, 655434}, {23, 59, 59, 1573024}};
  for (const auto& c : cases) {
    SimHost host(SimHost::local_time(2024, 3, 15, c.hour, c.minute, c.second));
    pc::update_bios_ticks();
    EXPECT_EQ(pc::bda_read32(pc::kBdaTickCount), c.ticks) << c.hour << ":" << c.minute;
  }
}

TEST(BiosTicks, RunAtAboutEighteenAndAFifthASecond) {
  SimHost host;
  pc::update_bios_ticks();
  const uint32_t start = pc::bda_read32(pc::kBdaTickCount);
  host.advance_us(10'000'000);
  pc::update_bios_ticks();
  // 10 s at about 18.2065 ticks a second is 182.07.
  EXPECT_EQ(pc::bda_read32(pc::kBdaTickCount) - start, 182u);
}

TEST(BiosTicks, WrapAtMidnightAndRaiseTheMidnightFlag) {
  SimHost host(SimHost::local_time(2024, 3, 15, 23, 59, 59));
  // The BIOS data outlives a test, so the flag is cleared first to prove that this midnight raised
  // it.
  pc::bda_write8(0x70, 0);
  pc::update_bios_ticks();
  host.advance_us(2'000'000);
  pc::update_bios_ticks();
  // Two seconds on it is 00:00:01, about 18 ticks; 37 allows for two full seconds.
  EXPECT_LT(pc::bda_read32(pc::kBdaTickCount), 37u);
  EXPECT_EQ(pc::bda_read8(0x70), 1);
}

TEST(BiosTicks, FollowTheWallClockWhenItIsSet) {
  SimHost host(SimHost::local_time(2024, 3, 15, 10, 0, 0));
  pc::update_bios_ticks();
  // Only the wall clock is set back, with no simulated time passing. The ticks must be worked out
  // anew from the time of day, giving the 1:00 value of the table above.
  host.set_wall_time(SimHost::local_time(2024, 3, 15, 1, 0, 0));
  pc::update_bios_ticks();
  EXPECT_EQ(pc::bda_read32(pc::kBdaTickCount), 65543u);
}

// Latch and ticks read together give a time base that never runs back
// and keeps microsecond steps, at any instant, including tick boundaries.
TEST(TimerChannel0, LatchedCountAndTicksMakeAMonotonicMicrosecondClock) {
  SimHost host;
  pc::outb(0x43, 0x34);  // what a program writes to restart the time base
  pc::outb(0x40, 0);
  pc::outb(0x40, 0);
  pc::update_bios_ticks();
  const uint32_t start = pc::bda_read32(pc::kBdaTickCount);
  uint64_t previous = elapsed_us_since(start);
  uint64_t simulated = 0;
  for (int step = 0; step < 5000; ++step) {
    // Steps run from 1 to 977 microseconds. 7919 and 977 share no factor, so the steps take all
    // those lengths and readings fall at varied places in a tick. 5000 steps make about 2.4 s,
    // some 44 tick boundaries.
    const uint64_t us = 1 + (step * 7919) % 977;
    host.advance_us(us);
    simulated += us;
    const uint64_t now = elapsed_us_since(start);
    ASSERT_GE(now, previous) << "step " << step;
    previous = now;
  }
  // The start value holds whole ticks only, so the result may be off by the part of a tick already
  // gone at the start, up to 54925.
  EXPECT_NEAR(double(previous), double(simulated), 60000.0);
}

TEST(TimerChannel2, ReloadIsKeptForTheSpeaker) {
  SimHost host;
  pc::outb(0x43, 0xB6);  // channel 2, low then high, mode 3
  pc::outb(0x42, 0xA9);
  pc::outb(0x42, 0x04);
  EXPECT_EQ(pc::pit_channel2_reload(), 0x04A9);
}

TEST(DosClock, DateAndTimeComeFromTheWallClock) {
  SimHost host(SimHost::local_time(2024, 2, 29, 13, 45, 30));
  pc::update_bios_ticks();  // the machine's first look at the clock
  // 250,000 microseconds should show as 25 hundredths, with the seconds unchanged.
  host.advance_us(250'000);
  const pc::DosDate date = pc::dos_get_date();
  EXPECT_EQ(date.year, 2024);
  EXPECT_EQ(date.month, 2);
  EXPECT_EQ(date.day, 29);
  EXPECT_EQ(date.day_of_week, 4);  // a Thursday
  const pc::DosTime time = pc::dos_get_time();
  EXPECT_EQ(time.hour, 13);
  EXPECT_EQ(time.minute, 45);
  EXPECT_EQ(time.second, 30);
  EXPECT_EQ(time.hundredths, 25);
}

std::string g_order;

TEST(DosServices, ExitHandlersRunOnceInReverseOrder) {
  pc::dos_atexit([] { g_order += "a"; });
  pc::dos_atexit([] { g_order += "b"; });
  pc::dos_run_exit_handlers();
  // The second run must find no handlers left; otherwise the log would read "baba".
  pc::dos_run_exit_handlers();
  EXPECT_EQ(g_order, "ba");
}

TEST(DosServices, VersionEnvironmentAndStdout) {
  EXPECT_EQ(pc::dos_major_version(), 6);
  setenv("ZOKA_TEST_VARIABLE", "MONO", 1);
  EXPECT_STREQ(pc::dos_getenv("ZOKA_TEST_VARIABLE"), "MONO");
  EXPECT_EQ(pc::dos_getenv("ZOKA_TEST_UNSET_VARIABLE"), nullptr);
  // Static so that the captureless writer can reach it. The writer is taken out again below, so
  // later output does not land here.
  static std::string written;
  pc::set_stdout_writer([](const char* text) { written += text; });
  pc::dos_write_stdout("Bonjour\n");
  pc::set_stdout_writer(nullptr);
  EXPECT_EQ(written, "Bonjour\n");
}

TEST(BiosDataArea, FieldsAreLittleEndianAndStayInside) {
  pc::bda_write32(pc::kBdaTickCount, 0x12345678);
  // The bytes from 0x6C are 78 56 34 12, which makes the word at 0x6E 0x1234.
  EXPECT_EQ(pc::bios_data()[0x6C], 0x78);
  EXPECT_EQ(pc::bda_read16(0x6E), 0x1234);
  // The low byte CD goes to 0xFF and the high byte AB to 0x00.
  pc::bda_write16(0xFF, 0xABCD);  // wraps inside the 256 bytes
  EXPECT_EQ(pc::bda_read8(0x00), 0xAB);
}

}  // namespace
