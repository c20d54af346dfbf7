// The mouse driver model fed with the host terminal's reports: clicks that
// come in one read, button tracking across reports, limits, the bounded
// queue, the pointer's cell, and PrtScr from the keys that stand for it.
#include "pc/mouse_driver.h"

#include <gtest/gtest.h>

#include <string>

#include "host/terminal/key_decoder.h"
#include "host/terminal/mouse_feed.h"
#include "pc/keyboard.h"

namespace {

class MouseDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::mouse_driver_attach(true);
    ASSERT_TRUE(pc::mouse_fn_reset());
    decoder.set_mouse_sink(host::MouseFeed{});
  }
  void TearDown() override { pc::mouse_driver_attach(false); }
  void feed(const std::string& bytes) {
    decoder.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0);
  }
  static bool left_down() {
    return pc::mouse_fn_press_info(0, nullptr).buttons & pc::kMouseButtonLeft;
  }
  host::KeyDecoder decoder{[](const host::PcKey&) {}};
};

TEST_F(MouseDriver, AClickInOneReadIsSeenDownThenUp) {
  feed("\x1b[<0;11;6M\x1b[<0;11;6m");
  EXPECT_TRUE(pc::mouse_fn_status().buttons & pc::kMouseButtonLeft) << "state reads keep it";
  EXPECT_TRUE(left_down());
  EXPECT_FALSE(left_down());
  const pc::MouseStatus s = pc::mouse_fn_status();
  EXPECT_EQ(s.x, 80);
  EXPECT_EQ(s.y, 40);
}

TEST_F(MouseDriver, TheRightButtonsPressIsKeptWhileTheLeftIsAskedFor) {
  feed("\x1b[<2;5;5M\x1b[<2;5;5m");
  uint16_t presses = 0;
  EXPECT_TRUE(pc::mouse_fn_press_info(0, &presses).buttons & pc::kMouseButtonRight);
  EXPECT_EQ(presses, 0);
  EXPECT_TRUE(pc::mouse_fn_press_info(1, &presses).buttons & pc::kMouseButtonRight);
  EXPECT_EQ(presses, 1);
  EXPECT_FALSE(pc::mouse_fn_press_info(1, nullptr).buttons & pc::kMouseButtonRight);
}

TEST_F(MouseDriver, ButtonsAreTrackedAcrossReportsOfBothEncodings) {
  struct Case {
    const char* bytes;
    uint8_t buttons;
  };
  const Case cases[] = {
      {"\x1b[<0;1;1M", pc::kMouseButtonLeft},
      {"\x1b[<34;3;3M", pc::kMouseButtonLeft | pc::kMouseButtonRight},  // drag with the right
      {"\x1b[<0;3;3m", pc::kMouseButtonRight},
      {"\x1b[<64;3;3M", pc::kMouseButtonRight},  // the wheel changes nothing
      {"\x1b[M#!!", 0},                          // X10 release: all up
      {"\x1b[M !!", pc::kMouseButtonLeft},       // X10 press
  };
  for (const Case& c : cases) {
    feed(c.bytes);
    left_down();
    pc::mouse_fn_press_info(1, nullptr);
    EXPECT_EQ(pc::mouse_fn_status().buttons, c.buttons) << c.bytes;
  }
}

TEST_F(MouseDriver, LimitsHoldThePointerAndTheQueueStaysBounded) {
  pc::mouse_fn_horizontal_limits(16, 80);
  pc::mouse_fn_vertical_limits(8, 40);
  feed("\x1b[<32;70;30M");
  EXPECT_EQ(pc::mouse_fn_status().x, 80);
  EXPECT_EQ(pc::mouse_fn_status().y, 40);
  feed("\x1b[<0;1;1M");
  EXPECT_EQ(pc::mouse_fn_status().x, 16);
  // A press never asked for holds its release and all behind it; the
  // queue keeps its size and the last motion.
  for (int i = 0; i < 1000; ++i) feed("\x1b[<0;5;5m\x1b[<0;5;5M");
  feed("\x1b[<0;9;3m");
  EXPECT_TRUE(left_down());
  for (size_t i = 0; i <= pc::kMouseReportQueueSize + 2; ++i) left_down();
  EXPECT_FALSE(left_down());
}

TEST_F(MouseDriver, ThePointerIsDrawnOnceTheDeviceHasReported) {
  pc::mouse_fn_show();
  EXPECT_FALSE(pc::mouse_pointer_cell().shown);
  feed("\x1b[<35;21;11M");  // a motion without buttons
  pc::MousePointerCell cell = pc::mouse_pointer_cell();
  EXPECT_TRUE(cell.shown);
  EXPECT_EQ(cell.col, 20);
  EXPECT_EQ(cell.row, 10);
  pc::mouse_fn_hide();
  EXPECT_FALSE(pc::mouse_pointer_cell().shown);
  pc::mouse_fn_hide();
  pc::mouse_fn_show();
  EXPECT_FALSE(pc::mouse_pointer_cell().shown) << "hidden twice, shown once";
}

TEST(PrintScreenKey, ShiftF12AndKittysKeyArePrtScr) {
  std::vector<host::PcKey> keys;
  host::KeyDecoder decoder([&](const host::PcKey& k) { keys.push_back(k); });
  for (const std::string bytes : {"\x1b[24;2~", "\x1b[57361u", "\x1b[24$"}) {
    keys.clear();
    decoder.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0);
    ASSERT_EQ(keys.size(), 1u) << bytes;
    EXPECT_TRUE(pc::is_print_screen_key(keys[0].scan_code, keys[0].character, keys[0].shift_flags));
  }
  keys.clear();
  const std::string f12 = "\x1b[24~";
  decoder.feed(reinterpret_cast<const uint8_t*>(f12.data()), f12.size(), 0);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_FALSE(pc::is_print_screen_key(keys[0].scan_code, keys[0].character, keys[0].shift_flags));
}

}  // namespace
