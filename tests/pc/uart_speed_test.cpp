// The divisor latch and the speed the line gets: 115200 / divisor, and the
// high-speed divisors for 230400 and 460800; the latch reads back what was
// written, so a driver saving and restoring it gives the speed back.
#include <gtest/gtest.h>

#include "pc/io_bus.h"
#include "pc/uart.h"
#include "support/test_line.h"

namespace {

constexpr uint16_t kCom1 = 0x3F8;

class UartSpeed : public testing::Test {
 protected:
  void SetUp() override {
    pc::uart(1).attach(&line);
    pc::uart(1).reset();
  }
  void TearDown() override { pc::uart(1).attach(nullptr); }

  static void write_divisor(uint16_t divisor) {
    pc::outb(kCom1 + 3, 0x80);
    pc::outb(kCom1, static_cast<uint8_t>(divisor));
    pc::outb(kCom1 + 1, static_cast<uint8_t>(divisor >> 8));
    pc::outb(kCom1 + 3, 0x03);
  }
  static uint16_t read_divisor() {
    pc::outb(kCom1 + 3, 0x80);
    const auto divisor = static_cast<uint16_t>(pc::inb(kCom1) | pc::inb(kCom1 + 1) << 8);
    pc::outb(kCom1 + 3, 0x03);
    return divisor;
  }

  zoka_test::TestLine line;
};

TEST_F(UartSpeed, TheDivisorGivesTheLinesSpeed) {
  const struct {
    uint16_t divisor;
    uint32_t baud;
  } cases[] = {
      {1536, 75},
      {96, 1200},
      {12, 9600},
      {2, 57600},
      {1, 115200},
      {0x8002, 230400},
      {0x8001, 460800},
      {0x8003, 3},  // bit 15 with another value keeps its plain
                    // meaning
      {0xFFFF, 1},
  };
  for (const auto& c : cases) {
    write_divisor(c.divisor);
    EXPECT_EQ(line.format().baud, c.baud) << std::hex << c.divisor;
    EXPECT_EQ(read_divisor(), c.divisor);
    EXPECT_EQ(pc::uart_baud_of_divisor(c.divisor), c.baud);
  }
}

TEST(UartDivisorFor, TheNearestSpeedTheLatchHoldsAtOrBelow) {
  const struct {
    uint32_t baud;
    uint16_t divisor;
  } cases[] = {
      {0, 0},           {1, 0xFFFF},      {75, 1536},       {9600, 12},
      {57600, 2},       {115200, 1},      {150000, 1},      {230400, 0x8002},
      {300000, 0x8002}, {460800, 0x8001}, {921600, 0x8001},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::uart_divisor_for(c.baud), c.divisor) << c.baud;
}

}  // namespace
