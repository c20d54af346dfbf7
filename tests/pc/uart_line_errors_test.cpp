// Line conditions a backend reports with received bytes (a serial device's
// parity and framing errors, breaks, overruns) show in the line status
// register as each byte reaches the receiver buffer, with the line-status
// interrupt ahead of the received-data one.
#include <gtest/gtest.h>

#include "pc/io_bus.h"
#include "pc/pic.h"
#include "pc/uart.h"
#include "support/marked_line.h"
#include "support/sim_host.h"

namespace {

using zoka_test::MarkedLine;

constexpr uint16_t kBase = 0x3F8;

TEST(UartLineErrors, EachConditionComesWithItsByte) {
  zoka_test::SimHost host;
  pc::pic_reset();
  MarkedLine line;
  pc::Uart8250& uart = pc::uart(1);
  uart.attach(&line);
  uart.reset();
  pc::outb(kBase + 1, 0x05);  // received data and line status interrupts
  pc::outb(kBase + 4, 0x08);  // OUT2

  line.add('a');
  line.add('p', pc::kLineParityError);
  line.add('f', pc::kLineFramingError);
  line.add(0x00, pc::kLineBreak);
  line.add('o', pc::kLineOverrun);
  line.add('z');
  const struct {
    uint8_t byte, conditions;
  } expected[] = {{'a', 0},
                  {'p', pc::kLineParityError},
                  {'f', pc::kLineFramingError},
                  {0x00, pc::kLineBreak},
                  {'o', pc::kLineOverrun},
                  {'z', 0}};
  for (const auto& e : expected) {
    for (int i = 0; i < 4 && uart.pending_receive() == 0; ++i) uart.service();
    SCOPED_TRACE(e.byte);
    if (e.conditions != 0) {
      EXPECT_EQ(pc::inb(kBase + 2), 0x06);
      EXPECT_EQ(pc::inb(kBase + 5), 0x61 | e.conditions);  // read once: cleared
    }
    EXPECT_EQ(pc::inb(kBase + 2), 0x04);
    EXPECT_EQ(pc::inb(kBase + 5), 0x61);
    EXPECT_EQ(pc::inb(kBase), e.byte);
  }
  EXPECT_EQ(pc::inb(kBase + 2), 0x01);
  uart.attach(nullptr);
}

}  // namespace
