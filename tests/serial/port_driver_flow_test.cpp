// Flow control, modem lines, break, and two ports on one IRQ line.
#include "port_driver_fixture.h"

namespace zoka_test {
namespace {

// With CTS required and low, the handler must return (not spin on the
// empty holding register); the CTS rise alone restarts the sending.
TEST_F(PortDriverTest, CtsLowHoldsBytesAndItsRiseRestartsSending) {
  ASSERT_TRUE(open(1));
  port_set_flow_mode(1, 0);
  port_put_text(1, "hello");
  for (int i = 0; i < 5; ++i) pump();
  EXPECT_EQ(lines[1].sent(), "");
  EXPECT_EQ(port_table[1].tx_count, 5);
  lines[1].set_cts(true);
  pump();
  EXPECT_EQ(lines[1].sent(), "hello");
  EXPECT_EQ(port_table[1].tx_count, 0);
  lines[1].set_cts(false);
  pump();
  port_put(1, '!');
  pump();
  EXPECT_EQ(lines[1].sent(), "hello");
}

TEST_F(PortDriverTest, CtsIsIgnoredInFlowModeOne) {
  ASSERT_TRUE(open(1));
  EXPECT_EQ(port_table[1].flow_mode, 1);
  port_put_text(1, "go");
  pump();
  EXPECT_EQ(lines[1].sent(), "go");
}

TEST_F(PortDriverTest, ReceivingGoesOnWhileCtsHoldsTheSending) {
  ASSERT_TRUE(open(1));
  port_set_flow_mode(1, 0);
  port_put_text(1, "out");
  lines[1].inject("in");
  pump_until_received(1);
  EXPECT_EQ(drain(1), "in");
  EXPECT_EQ(lines[1].sent(), "");
}

TEST_F(PortDriverTest, RtsFollowsTheReceiveQueueAroundItsThreshold) {
  ASSERT_TRUE(open(1, 4096, 10240));
  port_set_rts_control(1, true);
  lines[1].inject(std::string(5120, 'r'));
  pump_until_received(1);
  ASSERT_EQ(port_table[1].rx_count, 5120);
  EXPECT_TRUE(lines[1].rts());
  // The receive interrupt that passes the threshold lowers RTS itself.
  lines[1].inject("rr");
  pump_until_received(1);
  ASSERT_EQ(port_table[1].rx_count, 5122);
  EXPECT_FALSE(lines[1].rts());
  port_get(1);  // 5121 left, above 5120
  EXPECT_FALSE(lines[1].rts());
  EXPECT_EQ(reg(1, 4), 0x09);
  port_get(1);  // 5120 left
  EXPECT_TRUE(lines[1].rts());
  EXPECT_EQ(reg(1, 4), 0x0B);
}

// A line that honours RTS (a socket, a pty, a child) holds back what the
// queue cannot take while nobody reads it: nothing is dropped, whatever the
// size of the burst.
TEST_F(PortDriverTest, AHeldBackLineLosesNothingWhileNobodyReads) {
  ASSERT_TRUE(open(1, 4096, 10240));
  port_set_rts_control(1, true);
  lines[1].honour_rts(true);
  std::string burst(100000, '\0');
  for (size_t i = 0; i < burst.size(); ++i) burst[i] = static_cast<char>(i * 7 % 251);
  lines[1].inject(burst);
  for (int i = 0; i < 1000; ++i) pump();
  EXPECT_FALSE(lines[1].rts());
  EXPECT_GT(port_table[1].rx_count, 5120);
  EXPECT_LT(port_table[1].rx_count, 10240);
  const std::string got = take_pumping(1, burst.size());
  EXPECT_TRUE(got == burst) << got.size();
}

// Emptying the queue while RTS is down raises it: port_get would never
// see another byte to do it.
TEST_F(PortDriverTest, FlushingTheReceiveQueueRaisesRts) {
  ASSERT_TRUE(open(1, 4096, 10240));
  port_set_rts_control(1, true);
  lines[1].honour_rts(true);
  // Past the threshold by more than the UART's wire buffer: some wait
  // on the line.
  lines[1].inject(std::string(6000 + pc::Uart8250::kWireBufferSize, 'r'));
  for (int i = 0; i < 100; ++i) pump();
  ASSERT_FALSE(lines[1].rts());
  port_flush_rx(1);
  EXPECT_TRUE(lines[1].rts());
  for (int i = 0; i < 100; ++i) pump();
  EXPECT_GT(port_table[1].rx_count, 0);
}

TEST_F(PortDriverTest, RtsIsLeftAloneWithoutRtsControl) {
  ASSERT_TRUE(open(1, 4096, 10240));
  lines[1].inject(std::string(6000, 'r'));
  pump_until_received(1);
  port_get(1);
  EXPECT_TRUE(lines[1].rts());
}

TEST_F(PortDriverTest, ModemLinesAreReadLiveAndDtrSetAlone) {
  ASSERT_TRUE(open(1));
  EXPECT_FALSE(port_carrier(1));
  EXPECT_FALSE(port_cts(1));
  lines[1].set_dcd(true);
  lines[1].set_cts(true);
  pump();
  EXPECT_TRUE(port_carrier(1));
  EXPECT_TRUE(port_cts(1));
  port_set_dtr(1, false);
  EXPECT_FALSE(lines[1].dtr());
  EXPECT_TRUE(lines[1].rts());
  EXPECT_EQ(reg(1, 4), 0x0A);
  port_set_dtr(1, true);
  EXPECT_EQ(reg(1, 4), 0x0B);
}

TEST_F(PortDriverTest, BreakHoldsTheLineForAQuarterSecond) {
  ASSERT_TRUE(open(1));
  const uint64_t start = pc::now_us();
  port_break(1);
  EXPECT_EQ(pc::now_us() - start, 250000u);
  const std::vector<std::string> expected{"break on", "break off"};
  EXPECT_EQ(lines[1].take_events(), expected);
  EXPECT_EQ(reg(1, 3), 0x03);
}

TEST_F(PortDriverTest, TwoPortsOnIrq4ServeTheNewerOne) {
  ASSERT_TRUE(open(1));
  ASSERT_TRUE(open(3));
  lines[1].inject("old");
  for (int i = 0; i < 5; ++i) pump();  // must not loop on the unserved port
  EXPECT_FALSE(port_rx_ready(1));
  lines[3].inject("new");
  pump_until_received(3);
  EXPECT_EQ(drain(3), "new");
  port_put_text(3, "out3");
  pump();
  EXPECT_EQ(lines[3].sent(), "out3");
}

// Once the newer port closes, its queues are gone; the line goes back to
// the port still open on it, which then gets what waited.
TEST_F(PortDriverTest, ClosingTheNewerPortHandsTheLineBack) {
  ASSERT_TRUE(open(1));
  ASSERT_TRUE(open(3));
  lines[1].inject("waited");
  pump();
  port_close(3);
  pump_until_received(1);
  EXPECT_EQ(drain(1), "waited");
  lines[1].inject("more");
  pump_until_received(1);
  EXPECT_EQ(drain(1), "more");
}

TEST_F(PortDriverTest, PortsOnBothLinesWorkTogether) {
  ASSERT_TRUE(open(1));
  ASSERT_TRUE(open(2));
  lines[1].inject("one");
  lines[2].inject("two");
  port_put_text(1, "1");
  port_put_text(2, "2");
  pump_until_received(1);
  pump_until_received(2);
  EXPECT_EQ(drain(1), "one");
  EXPECT_EQ(drain(2), "two");
  EXPECT_EQ(lines[1].sent(), "1");
  EXPECT_EQ(lines[2].sent(), "2");
}

}  // namespace
}  // namespace zoka_test
