// Bytes through the driver: the interrupt handler between the queues and
// the UART, full queues held back and waited on, push-back, flushing.
#include <array>
#include <functional>
#include <utility>
#include <vector>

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

// A full receive queue leaves the next bytes in the UART, which stops
// taking them from its line, whatever the flow control: none of them is
// dropped, and they follow once the program has taken the queue down.
TEST_F(PortDriverTest, AFullReceiveQueueLeavesTheRestOnTheLine) {
  struct Flow {
    uint8_t mode;
    bool rts_control;
  };
  for (const Flow flow : {Flow{1, false}, Flow{0, false}, Flow{0, true}}) {
    SCOPED_TRACE(testing::Message()
                 << "flow mode " << int{flow.mode} << " rts " << flow.rts_control);
    ASSERT_TRUE(open(1));
    port_set_flow_mode(1, flow.mode);
    port_set_rts_control(1, flow.rts_control);
    lines[1].set_cts(true);
    // More than the queue and the UART's wire buffer together hold.
    const std::string stream = random_bytes(3000 + pc::Uart8250::kWireBufferSize, 2);
    lines[1].inject(stream);
    for (int i = 0; i < 200; ++i) pump();
    EXPECT_EQ(port_table[1].rx_count, 1024);
    EXPECT_EQ(reg(1, 1) & 0x01, 0) << "receive interrupt still on";
    EXPECT_GT(lines[1].waiting(), 0u) << "the line was emptied";
    const std::string got = take_pumping(1, stream.size());
    EXPECT_TRUE(got == stream) << got.size();
    EXPECT_EQ(reg(1, 1) & 0x01, 1);
    port_close(1);
  }
}

// Counts the driver's interrupts; past a bound it masks IRQ 4 at the
// controller, so that a handler that keeps raising its own interrupt ends
// the pump instead of the test.
pc::InterruptHandler counted_handler = nullptr;
int handler_runs = 0;
void counting_handler() {
  if (++handler_runs > 10000) pc::outb(0x21, static_cast<uint8_t>(pc::inb(0x21) | 0x10));
  counted_handler();
}

// Holding the receive queue while a byte waits for CTS: the holding
// register is empty with its interrupt on, and the receive interrupt goes
// off once. Turning it off again on each transmit interrupt wrote the
// interrupt enable register each time, which raised the transmit interrupt
// again: the handler ran without end and the program stood still.
TEST_F(PortDriverTest, AHeldQueueAndAByteWaitingForCtsLeaveTheHandlerAlone) {
  ASSERT_TRUE(open(1));
  port_set_flow_mode(1, 0);
  lines[1].set_cts(false);
  const std::string stream = random_bytes(1500, 7);
  lines[1].inject(stream);
  for (int i = 0; i < 50; ++i) pump();
  ASSERT_EQ(port_table[1].rx_count, 1024);
  counted_handler = pc::get_vector(0x0C);
  pc::set_vector(0x0C, counting_handler);
  handler_runs = 0;
  port_put(1, 'x');
  for (int i = 0; i < 50; ++i) pump();
  ASSERT_LT(handler_runs, 100);
  EXPECT_EQ(lines[1].sent(), "") << "sent while CTS is low";
  // CTS up: the byte leaves; the queue taken down: the rest follows.
  lines[1].set_cts(true);
  for (int i = 0; i < 50 && lines[1].sent().empty(); ++i) pump();
  EXPECT_EQ(lines[1].sent(), "x");
  EXPECT_TRUE(take_pumping(1, stream.size()) == stream);
  pc::set_vector(0x0C, counted_handler);
}

// The block and run takers, a flush and the push-back leave a held queue
// as port_get does: the UART's bytes follow in order.
TEST_F(PortDriverTest, EveryWayOfTakingEndsTheHold) {
  const std::array<bool, 256> all = [] {
    std::array<bool, 256> a{};
    a.fill(true);
    return a;
  }();
  const std::vector<std::pair<const char*, std::function<std::string()>>> takers = {
      {"port_get_block",
       [] {
         uint8_t buffer[600];
         return std::string(buffer, buffer + port_get_block(1, buffer, sizeof buffer));
       }},
      {"port_get_run",
       [&all] {
         uint8_t buffer[600];
         return std::string(buffer, buffer + port_get_run(1, buffer, sizeof buffer, all));
       }},
  };
  for (const auto& [name, take] : takers) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(open(1));
    const std::string stream = random_bytes(1500, 5);
    lines[1].inject(stream);
    for (int i = 0; i < 50; ++i) pump();
    ASSERT_EQ(port_table[1].rx_count, 1024);
    std::string got = take();
    for (int i = 0; i < 50; ++i) pump();
    got += drain(1);
    EXPECT_TRUE(got == stream) << got.size();
    port_close(1);
  }
  ASSERT_TRUE(open(1));
  lines[1].inject(random_bytes(1500, 6));
  for (int i = 0; i < 50; ++i) pump();
  port_flush_rx(1);
  for (int i = 0; i < 50; ++i) pump();
  EXPECT_EQ(port_table[1].rx_count, 1500 - 1024);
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

// A full transmit queue makes port_put and port_put_text wait for the line
// to take more: every byte goes out, in order.
TEST_F(PortDriverTest, AFullTransmitQueueWaitsForRoom) {
  ASSERT_TRUE(open(1));
  lines[1].limit_write_room(0);
  const std::string filler(1000, 'f');
  port_put_text(1, filler.c_str());
  // One byte waits in the UART's holding register, the rest in the queue.
  EXPECT_EQ(port_tx_pending(1), 999);
  host.at(100'000, [&] { lines[1].limit_write_room(1); });
  port_put_text(1, "abcdefghijklmnopqrstuvwxyz");  // 1 does not fit
  EXPECT_GE(host.now_us(), 100'000u);
  host.at(200'000, [&] { lines[1].limit_write_room(1); });
  port_put(1, '!');
  EXPECT_GE(host.now_us(), 200'000u);
  lines[1].unlimit_write_room();
  pump();
  EXPECT_EQ(lines[1].sent(), filler + "abcdefghijklmnopqrstuvwxyz!");
}

// Called with interrupts off, as the keyboard hook does, port_put still
// waits for the handler to make room, and leaves interrupts off.
TEST_F(PortDriverTest, APutWithInterruptsOffWaitsForTheHandler) {
  ASSERT_TRUE(open(1));
  lines[1].limit_write_room(0);
  const std::string filler(1025, 'f');
  port_put_text(1, filler.c_str());
  ASSERT_EQ(port_tx_free(1), 0);
  host.at(50'000, [&] { lines[1].unlimit_write_room(); });
  {
    pc::InterruptsOff interrupts_off;
    port_put(1, 0x03);
    EXPECT_FALSE(pc::interrupts_enabled());
  }
  pump();
  EXPECT_EQ(lines[1].sent(), filler + "\x03");
}

// A line that takes nothing more (a peer that stopped reading) does not
// hold a typed key for ever: after 10 s without a byte leaving, port_put
// gives up and the program goes on; a line that moves is waited for.
TEST_F(PortDriverTest, APutOnALineThatTakesNothingGivesUpAfterTenSeconds) {
  ASSERT_TRUE(open(1));
  lines[1].limit_write_room(0);
  const std::string filler(1025, 'f');
  port_put_text(1, filler.c_str());
  ASSERT_EQ(port_tx_free(1), 0);
  const uint64_t start_us = host.now_us();
  port_put(1, 'x');
  EXPECT_GE(host.now_us() - start_us, 10'000'000u);
  EXPECT_LT(host.now_us() - start_us, 11'000'000u);
  EXPECT_TRUE(port_is_open(1));
  host.at(host.now_us() + 9'000'000, [&] { lines[1].limit_write_room(1); });
  port_put(1, 'y');  // a byte leaves after 9 s: slow, not stalled
  lines[1].unlimit_write_room();
  pump();
  EXPECT_EQ(lines[1].sent(), filler + "y");
}

// A port closed during the wait ends it; the byte goes nowhere.
TEST_F(PortDriverTest, APutWaitingOnAClosedPortReturns) {
  ASSERT_TRUE(open(1));
  lines[1].limit_write_room(0);
  port_put_text(1, std::string(1025, 'f').c_str());
  host.at(50'000, [] { port_close(1); });
  port_put(1, 'x');
  EXPECT_FALSE(port_is_open(1));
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
