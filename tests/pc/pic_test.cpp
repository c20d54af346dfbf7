// The 8259 model: priorities, in-service blocking, EOI forms, the mask,
// the CPU interrupt flag.
#include "pc/pic.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/cpu.h"
#include "pc/io_bus.h"

namespace {

std::string g_log;
// When false, the handlers leave their line in service, so a test can look at blocking and send
// the EOI itself.
bool g_send_eoi = true;

// The line number is a template argument because a vector takes a plain function, which has no
// other way to know which line called it. The digits in g_log thus give the order of service.
template <int Irq>
void logging_handler() {
  g_log += std::to_string(Irq);
  if (g_send_eoi) pc::outb(0x20, 0x20);
}

class PicTest : public testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the mask write below, since it puts the power-on mask back and would
    // close the lines again. Vectors are 0x08 plus the line number.
    pc::pic_reset();
    pc::enable_interrupts();
    g_log.clear();
    g_send_eoi = true;
    pc::set_vector(0x0B, logging_handler<3>);
    pc::set_vector(0x0C, logging_handler<4>);
    pc::set_vector(0x09, logging_handler<1>);
    pc::outb(0x21, 0x00);
  }
  void TearDown() override {
    for (uint8_t v = 0x08; v < 0x10; ++v) pc::set_vector(v, nullptr);
    pc::pic_reset();
  }
};

TEST_F(PicTest, PowerOnMaskKeepsTheSerialLinesOff) {
  pc::pic_reset();
  EXPECT_EQ(pc::inb(0x21), 0xB8);
  pc::irq_request(4);
  pc::deliver_interrupts();
  EXPECT_EQ(g_log, "");
  // 0xA8 clears only bit 4. The request made while the line was masked has been kept, so no second
  // irq_request is needed.
  pc::outb(0x21, 0xA8);
  pc::deliver_interrupts();
  EXPECT_EQ(g_log, "4");
}

TEST_F(PicTest, LowerLineNumbersGoFirst) {
  pc::disable_interrupts();
  pc::irq_request(4);
  pc::irq_request(3);
  pc::irq_request(1);
  EXPECT_EQ(g_log, "");
  pc::enable_interrupts();  // as STI: everything pending is taken at once
  EXPECT_EQ(g_log, "134");
}

TEST_F(PicTest, AnInterruptInServiceBlocksItselfAndLowerLinesUntilItsEoi) {
  g_send_eoi = false;
  pc::irq_request(3);
  pc::deliver_interrupts();
  EXPECT_EQ(pc::pic_in_service(), 0x08);
  pc::irq_request(4);
  pc::irq_request(3);
  pc::deliver_interrupts();
  EXPECT_EQ(g_log, "3");
  pc::irq_request(1);  // higher priority still gets through
  pc::deliver_interrupts();
  EXPECT_EQ(g_log, "31");
  pc::outb(0x20, 0x61);  // specific EOI for IRQ 1
  pc::outb(0x20, 0x63);  // and for IRQ 3
  g_send_eoi = true;
  pc::deliver_interrupts();
  EXPECT_EQ(g_log, "3134");
}

TEST_F(PicTest, NonSpecificEoiEndsTheHighestInService) {
  g_send_eoi = false;
  pc::irq_request(4);
  pc::deliver_interrupts();
  pc::irq_request(3);
  pc::deliver_interrupts();
  EXPECT_EQ(pc::pic_in_service(), 0x18);
  pc::outb(0x20, 0x20);
  EXPECT_EQ(pc::pic_in_service(), 0x10);
  pc::outb(0x0A, 0);     // not the controller: nothing happens
  pc::outb(0x20, 0x0B);  // OCW3: read the in-service register
  EXPECT_EQ(pc::inb(0x20), 0x10);
  pc::outb(0x20, 0x0A);  // back to the request register
  EXPECT_EQ(pc::inb(0x20), 0x00);
}

TEST_F(PicTest, TheInterruptFlagIsClearedInsideAHandlerAndRestoredAfter) {
  // Static so that the lambda needs no capture and still converts to a plain function. It starts
  // true, so a handler that did not run would fail the test.
  static bool flag_inside = true;
  pc::set_vector(0x0C, [] { flag_inside = pc::interrupts_enabled(); });
  pc::irq_request(4);
  pc::deliver_interrupts();
  EXPECT_FALSE(flag_inside);
  EXPECT_TRUE(pc::interrupts_enabled());
}

TEST_F(PicTest, InterruptsOffNestsLikePushfCli) {
  // A request is only recorded here; the handler waits for a delivery, even with interrupts on.
  pc::irq_request(4);
  {
    pc::InterruptsOff outer;
    { pc::InterruptsOff inner; }
    pc::deliver_interrupts();
    EXPECT_EQ(g_log, "");  // the inner scope did not turn them on
  }
  // No explicit delivery is made: leaving the outer scope restores the flag and takes the pending
  // request.
  EXPECT_EQ(g_log, "4");
}

TEST_F(PicTest, ALineHeldHighRequestsOnceAndDroppingItWithdrawsTheRequest) {
  pc::disable_interrupts();
  pc::irq_set_line(3, true);
  // Dropping the line before delivery takes the request back, so enabling interrupts finds nothing
  // to run.
  pc::irq_set_line(3, false);
  pc::enable_interrupts();
  EXPECT_EQ(g_log, "");
  pc::irq_set_line(3, true);
  pc::deliver_interrupts();
  pc::irq_set_line(3, true);  // still high: no new edge
  pc::deliver_interrupts();
  EXPECT_EQ(g_log, "3");
}

TEST_F(PicTest, ALineNobodyHookedIsAcknowledged) {
  pc::set_vector(0x0C, nullptr);
  pc::irq_request(4);
  pc::deliver_interrupts();
  // With no handler to send an EOI, the line must still not stay in service, or it would block
  // itself and the lower lines.
  EXPECT_EQ(pc::pic_in_service(), 0);
  EXPECT_EQ(pc::pic_requests(), 0);
  pc::irq_request(9);  // no such line
  pc::irq_set_line(-1, true);
  EXPECT_EQ(pc::pic_requests(), 0);
}

}  // namespace
