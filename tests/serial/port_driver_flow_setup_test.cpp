// Applying the configured flow control: CTS within a second turns it on,
// otherwise a notice and CTS is ignored.
#include "config/config_block.h"
#include "pc/cp437.h"
#include "pc/video.h"
#include "port_driver_fixture.h"
#include "screen/screen.h"

namespace zoka_test {
namespace {

class FlowSetupTest : public PortDriverTest {
 protected:
  void SetUp() override {
    PortDriverTest::SetUp();
    pc::bios_set_video_mode(3);
    screen_state = ScreenState{};
    screen_state.video_memory = pc::video_segment(0xB800);
    config.video_card = 2;
    clear_screen(0x07);
    ASSERT_TRUE(open(1));
  }

  static std::string text_at(int col, int row, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += static_cast<char>(read_char_at(col + i, row));
    return text;
  }
};

TEST_F(FlowSetupTest, NoneIgnoresCtsAndLeavesRtsAlone) {
  config.flow_control = 0;
  port_set_flow_mode(1, 0);
  port_set_rts_control(1, true);
  setup_flow_control(1);
  EXPECT_EQ(port_table[1].flow_mode, 1);
  EXPECT_EQ(port_table[1].rts_control, 0);
  EXPECT_EQ(pc::now_us(), 0u);
}

TEST_F(FlowSetupTest, CtsPresentRequiresItAndRtsOnlyForRtsCts) {
  lines[1].set_cts(true);
  pump();
  for (uint8_t mode : {1, 2}) {
    config.flow_control = mode;
    setup_flow_control(1);
    EXPECT_EQ(port_table[1].flow_mode, 0);
    EXPECT_EQ(port_table[1].rts_control, mode == 2 ? 1 : 0);
  }
  EXPECT_EQ(pc::now_us(), 0u);
}

TEST_F(FlowSetupTest, CtsRisingWithinTheSecondIsWaitedFor) {
  config.flow_control = 2;
  host.at(500'000, [&] { lines[1].set_cts(true); });
  setup_flow_control(1);
  EXPECT_EQ(port_table[1].flow_mode, 0);
  EXPECT_EQ(port_table[1].rts_control, 1);
  EXPECT_EQ(pc::now_us(), 600'000u);
}

TEST_F(FlowSetupTest, CtsAbsentShowsTheNoticeAndIgnoresCts) {
  config.flow_control = 2;
  setup_flow_control(1);
  EXPECT_EQ(port_table[1].flow_mode, 1);
  EXPECT_EQ(port_table[1].rts_control, 0);
  EXPECT_EQ(pc::now_us(), 1'000'000u + 3'000'000u);
  const std::string first = "Modem non prêt ou ligne simplifiée."_cp437;
  const std::string second = "Contrôle de flux hors service."_cp437;
  EXPECT_EQ(text_at(3, 3, first.size()), first);
  EXPECT_EQ(text_at(3, 4, second.size()), second);
  EXPECT_EQ(read_attr_at(3, 3), 0x4F);
  EXPECT_EQ(read_attr_at(20, 6), 0x4E);  // inside the box
  EXPECT_EQ(read_attr_at(45, 6), 0x07);  // right of it
}

}  // namespace
}  // namespace zoka_test
