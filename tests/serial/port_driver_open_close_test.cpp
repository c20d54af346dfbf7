// Opening and closing ports: queues, registers, vector and mask.
#include "port_driver_fixture.h"

namespace zoka_test {
namespace {

void dummy_vector() {}

struct QueueCase {
  uint16_t tx_request, rx_request;
  uint16_t tx_size, rx_size, rx_high;
};

class PortQueueSizes : public PortDriverTest, public testing::WithParamInterface<QueueCase> {};

TEST_P(PortQueueSizes, AreRaisedToTheMinimumWithHalfAsThreshold) {
  const QueueCase c = GetParam();
  ASSERT_TRUE(open(1, c.tx_request, c.rx_request));
  EXPECT_EQ(port_table[1].tx_size, c.tx_size);
  EXPECT_EQ(port_table[1].rx_size, c.rx_size);
  EXPECT_EQ(port_table[1].rx_high, c.rx_high);
  EXPECT_EQ(port_tx_free(1), c.tx_size);
}

INSTANTIATE_TEST_SUITE_P(Requests, PortQueueSizes,
                         testing::Values(QueueCase{512, 128, 1024, 1024, 512},
                                         QueueCase{4096, 10240, 4096, 10240, 5120},
                                         QueueCase{1024, 1025, 1024, 1025, 512},
                                         QueueCase{0, 0, 1024, 1024, 512}));

struct FormatCase {
  uint32_t speed;
  uint8_t parity, data_bits, stop_bits;
  const char* on_the_line;
};

class PortOpenFormat : public PortDriverTest, public testing::WithParamInterface<FormatCase> {};

TEST_P(PortOpenFormat, ReachesTheLine) {
  const FormatCase c = GetParam();
  ASSERT_TRUE(port_open(2, c.speed, c.parity, c.data_bits, c.stop_bits, 512, 128));
  EXPECT_EQ(format_text(lines[2].format()), c.on_the_line);
  EXPECT_EQ(reg(2, 3) & 0xC0, 0) << "divisor latch or break left on";
}

INSTANTIATE_TEST_SUITE_P(Formats, PortOpenFormat,
                         testing::Values(FormatCase{9600, 2, 7, 1, "9600 7E1"},
                                         FormatCase{2400, 1, 8, 2, "2400 8O2"},
                                         FormatCase{57600, 0, 8, 1, "57600 8N1"},
                                         FormatCase{115200, 0, 8, 1, "115200 8N1"},
                                         FormatCase{230400, 2, 7, 1, "230400 7E1"},
                                         FormatCase{0, 0, 0, 0, "1200 8N1"},
                                         // a damaged record: no stray latch or break bits
                                         FormatCase{1200, 0, 3, 7, "1200 8N1"}));

TEST_F(PortDriverTest, OpenTakesTheLineAndItsInterrupt) {
  pc::set_vector(0x0C, dummy_vector);
  const uint8_t mask_before = pc::pic_mask();
  ASSERT_TRUE(port_open(1, 9600, 0, 8, 1, 4096, 10240));
  const PortState& p = port_table[1];
  EXPECT_EQ(p.is_open, 1);
  EXPECT_EQ(p.saved_vector, dummy_vector);
  EXPECT_EQ(p.saved_pic_mask, mask_before);
  EXPECT_EQ(pc::get_vector(0x0C), p.handler);
  EXPECT_EQ(pc::pic_mask(), mask_before & 0xEF);
  EXPECT_EQ(reg(1, 1), 0x0D);
  EXPECT_EQ(reg(1, 4), 0x0B);
  EXPECT_TRUE(lines[1].dtr());
  EXPECT_TRUE(lines[1].rts());
}

// The speed found in the chip at open is what close gives back, 115200
// and the high-speed 230400 included.
TEST_F(PortDriverTest, SavedSpeedComesFromTheDivisorFound) {
  const struct {
    uint16_t divisor;
    uint32_t saved_speed;
    uint32_t restored_baud;
  } cases[] = {{0, 1200, 1200},   {96, 1200, 1200},    {12, 9600, 9600},
               {2, 57600, 57600}, {1, 115200, 115200}, {0x8002, 230400, 230400}};
  for (const auto& c : cases) {
    pc::outb(0x3F8 + 3, 0x80);
    pc::outb(0x3F8, static_cast<uint8_t>(c.divisor));
    pc::outb(0x3F8 + 1, static_cast<uint8_t>(c.divisor >> 8));
    pc::outb(0x3F8 + 3, 0x03);
    ASSERT_TRUE(open(1));
    EXPECT_EQ(port_table[1].saved_speed, c.saved_speed) << "divisor " << c.divisor;
    port_close(1);
    EXPECT_EQ(lines[1].format().baud, c.restored_baud) << "divisor " << c.divisor;
  }
}

TEST_F(PortDriverTest, ReopeningAnOpenPortFailsAndLeavesItAlone) {
  ASSERT_TRUE(port_open(1, 9600, 2, 7, 1, 4096, 10240));
  lines[1].inject("AB");
  pump();
  const PortState before = port_table[1];
  lines[1].take_events();

  EXPECT_FALSE(port_open(1, 2400, 0, 8, 1, 512, 128));
  EXPECT_TRUE(lines[1].take_events().empty());
  EXPECT_EQ(format_text(lines[1].format()), "9600 7E1");
  EXPECT_EQ(port_table[1].rx_buffer, before.rx_buffer);
  EXPECT_EQ(port_table[1].tx_size, 4096);
  EXPECT_EQ(port_table[1].saved_vector, before.saved_vector);
  EXPECT_EQ(port_table[1].saved_pic_mask, before.saved_pic_mask);
  EXPECT_EQ(drain(1), "AB");
}

TEST_F(PortDriverTest, OpenFailsWhenNoUartAnswers) {
  pc::uart(2).attach(nullptr);
  const uint8_t mask_before = pc::pic_mask();
  pc::set_vector(0x0B, dummy_vector);
  EXPECT_FALSE(port_open(2, 9600, 0, 8, 1, 512, 128));
  EXPECT_FALSE(port_is_open(2));
  EXPECT_EQ(port_table[2].rx_buffer, nullptr);
  EXPECT_EQ(pc::get_vector(0x0B), dummy_vector);
  EXPECT_EQ(pc::pic_mask(), mask_before);
}

TEST_F(PortDriverTest, PortNumbersOutsideOneToFourAreIgnored) {
  EXPECT_TRUE(port_open(0, 9600, 0, 8, 1, 512, 128));
  EXPECT_TRUE(port_open(5, 9600, 0, 8, 1, 512, 128));
  EXPECT_FALSE(port_is_open(0));
  port_put(5, 'x');
  EXPECT_EQ(port_get(0), 0);
  EXPECT_FALSE(port_rx_ready(7));
  port_close(-1);
}

TEST_F(PortDriverTest, CloseWithoutCarrierGivesEverythingBack) {
  pc::set_vector(0x0C, dummy_vector);
  const uint8_t mask_before = pc::pic_mask();
  ASSERT_TRUE(open(1));
  port_close(1);
  EXPECT_FALSE(port_is_open(1));
  EXPECT_EQ(pc::get_vector(0x0C), dummy_vector);
  EXPECT_EQ(pc::pic_mask(), mask_before);
  EXPECT_EQ(reg(1, 1), 0x00);
  EXPECT_EQ(reg(1, 4), 0x00);
  EXPECT_FALSE(lines[1].dtr());
  EXPECT_EQ(format_text(lines[1].format()), "1200 8N1");
  EXPECT_EQ(port_table[1].rx_buffer, nullptr);
}

TEST_F(PortDriverTest, CloseWithCarrierKeepsTheLineUpButGivesBackVectorAndMask) {
  pc::set_vector(0x0C, dummy_vector);
  const uint8_t mask_before = pc::pic_mask();
  ASSERT_TRUE(port_open(1, 9600, 2, 7, 1, 4096, 10240));
  lines[1].set_dcd(true);
  pump();
  lines[1].take_events();
  port_close(1);
  EXPECT_TRUE(lines[1].take_events().empty());
  EXPECT_TRUE(lines[1].dtr());
  EXPECT_EQ(format_text(lines[1].format()), "9600 7E1");
  EXPECT_EQ(reg(1, 1), 0x0D);
  EXPECT_EQ(reg(1, 4), 0x0B);
  EXPECT_EQ(pc::get_vector(0x0C), dummy_vector);
  EXPECT_EQ(pc::pic_mask(), mask_before);
}

TEST_F(PortDriverTest, CloseWithCarrierInCommandLineModeRestoresTheLine) {
  ASSERT_TRUE(open(1));
  lines[1].set_dcd(true);
  pump();
  session_state.command_line_mode = 1;
  port_close(1);
  EXPECT_FALSE(lines[1].dtr());
  EXPECT_EQ(format_text(lines[1].format()), "1200 8N1");
}

TEST_F(PortDriverTest, ClosingAClosedPortChangesNothing) {
  pc::set_vector(0x0C, dummy_vector);
  ASSERT_TRUE(open(1));
  port_close(1);
  port_close(1);
  EXPECT_EQ(pc::get_vector(0x0C), dummy_vector);
}

TEST_F(PortDriverTest, SetAddressOnlyWhileClosed) {
  port_set_address(3, 0x2E8, 3);
  EXPECT_EQ(port_base_address(3), 0x2E8);
  EXPECT_EQ(port_irq(3), 3);
  EXPECT_EQ(port_table[3].io_msr, 0x2EE);
  EXPECT_EQ(port_table[3].eoi, 0x63);
  port_set_address(3, 0x3E8, 9);  // an IRQ other than 3 or 4 keeps the line
  EXPECT_EQ(port_base_address(3), 0x3E8);
  EXPECT_EQ(port_irq(3), 3);
  port_set_address(3, 0x3E8, 4);
  ASSERT_TRUE(open(3));
  port_set_address(3, 0x2F8, 3);
  EXPECT_EQ(port_base_address(3), 0x3E8);
  EXPECT_EQ(port_irq(3), 4);
}

}  // namespace
}  // namespace zoka_test
