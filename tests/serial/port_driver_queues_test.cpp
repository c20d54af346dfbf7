// Bytes through the driver: the interrupt handler between the queues and
// the UART, full queues, push-back, flushing.
#include "port_driver_fixture.h"

namespace zoka_test {
namespace {

TEST_F(PortDriverTest, ReceivedBytesArriveInOrderThroughTheInterrupt) {
  ASSERT_TRUE(open(1, 4096, 10240));
  const std::string stream = random_bytes(10000, 1);
  lines[1].inject(stream);
  pump_until_received(1);
  EXPECT_EQ(port_table[1].rx_count, 10000);
  EXPECT_TRUE(port_rx_ready(1));
  EXPECT_EQ(drain(1), stream);
  EXPECT_FALSE(port_rx_ready(1));
  EXPECT_EQ(port_get(1), 0);
}

TEST_F(PortDriverTest, AFullReceiveQueueDropsWhatComesAfter) {
  ASSERT_TRUE(open(1));
  const std::string stream = random_bytes(1100, 2);
  lines[1].inject(stream);
  pump_until_received(1);
  EXPECT_EQ(drain(1), stream.substr(0, 1024));
}

// A line that takes a few bytes at a time loses nothing, and the program
// can keep queueing as room appears.
TEST_F(PortDriverTest, SendingOverASlowLineLosesNothing) {
  ASSERT_TRUE(open(1));
  host.on_pump([&] {
    lines[1].limit_write_room(7);
    return false;
  });
  const std::string stream = random_bytes(20000, 3);
  size_t queued = 0;
  for (int guard = 0; guard < 100000 && lines[1].sent().size() < stream.size(); ++guard) {
    while (queued < stream.size() && port_tx_free(1) > 0)
      port_put(1, static_cast<uint8_t>(stream[queued++]));
    pump();
  }
  EXPECT_EQ(lines[1].sent(), stream);
  EXPECT_EQ(port_tx_pending(1), 0);
  EXPECT_EQ(reg(1, 1), 0x0D) << "transmit interrupt left on with nothing to send";
}

TEST_F(PortDriverTest, FullTransmitQueueDropsBytesAndTextsWhole) {
  ASSERT_TRUE(open(1));
  lines[1].limit_write_room(0);
  const std::string filler(1000, 'f');
  port_put_text(1, filler.c_str());
  // One byte waits in the UART's holding register, the rest in the queue.
  EXPECT_EQ(port_tx_pending(1), 999);
  port_put_text(1, "abcdefghijklmnopqrstuvwxyz");  // 26 do not fit: none goes
  EXPECT_EQ(port_tx_pending(1), 999);
  port_put_text(1, "ABCDEFGHIJKLMNOPQRSTUVWXY");  // 25 fill it exactly
  EXPECT_EQ(port_tx_free(1), 0);
  port_put(1, '!');
  lines[1].unlimit_write_room();
  pump();
  EXPECT_EQ(lines[1].sent(), filler + "ABCDEFGHIJKLMNOPQRSTUVWXY");
}

TEST_F(PortDriverTest, UngetAtReadIndexZeroComesBackFirst) {
  ASSERT_TRUE(open(1));
  ASSERT_EQ(port_table[1].rx_tail, 0);
  port_unget(1, 'X');
  EXPECT_EQ(port_table[1].rx_tail, 1024) << "the last of 1025 slots";
  lines[1].inject("AB");
  pump_until_received(1);
  EXPECT_EQ(drain(1), "XAB");
  lines[1].inject("CD");
  pump_until_received(1);
  port_get(1);
  port_unget(1, 'Y');
  EXPECT_EQ(drain(1), "YD");
}

TEST_F(PortDriverTest, FlushDropsWhatWaits) {
  ASSERT_TRUE(open(1));
  lines[1].inject("received");
  pump_until_received(1);
  lines[1].limit_write_room(0);
  port_put_text(1, "to send");
  port_flush_rx(1);
  port_flush_tx(1);
  EXPECT_FALSE(port_rx_ready(1));
  EXPECT_EQ(port_tx_pending(1), 0);
  lines[1].unlimit_write_room();
  pump();
  EXPECT_EQ(lines[1].sent(), "t");  // only what the UART already held
}

TEST_F(PortDriverTest, OperationsOnAClosedPortDoNothing) {
  lines[1].inject("x");
  pump();
  port_put(1, 'a');
  port_put_text(1, "abc");
  port_unget(1, 'b');
  port_flush_rx(1);
  port_break(1);
  EXPECT_FALSE(port_rx_ready(1));
  EXPECT_EQ(port_get(1), 0);
  EXPECT_EQ(port_tx_free(1), 0);
  EXPECT_FALSE(port_carrier(1));
  pump();
  EXPECT_EQ(lines[1].sent(), "");
  EXPECT_TRUE(lines[1].take_events().empty());
}

}  // namespace
}  // namespace zoka_test
