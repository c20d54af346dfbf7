// The line settings reach a real serial device: a tty backend on one side
// of a pty pair, read back with tcgetattr on that device. A Linux pty keeps
// the speed and the stop bits it is given but always reports 8 data bits
// without parity, so those two are seen on the UART's side only.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "config/config_block.h"
#include "core/commands_actions.h"
#include "host/clock.h"
#include "host/event_loop.h"
#include "host/line/tty_line.h"
#include "host/pc_host.h"
#include "input/keyboard.h"
#include "pc/keyboard.h"
#include "pc/uart.h"
#include "pc/video.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"

namespace {

class TtyLineSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[128];
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    pc::set_host(&pc_host_);
    tty_ = std::make_unique<host::TtyLine>(loop_, name);
    ASSERT_EQ(tty_->open(), "");
    pc::uart(3).attach(tty_.get());
    pc::bios_set_video_mode(3);
    screen_state = ScreenState{};
    screen_state.video_memory = pc::video_segment(0xB800);
    config = default_config();
    config.flow_control = 0;  // a pty has no CTS to wait for
    line_settings = LineSettings{};
  }
  void TearDown() override {
    if (port_is_open(3)) port_close(3);
    pc::uart(3).attach(nullptr);
    tty_.reset();
    pc::set_host(nullptr);
    close(master_);
    close(slave_);
  }

  termios device() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }

  static void press(char key) { pc::keyboard_event(0x10, static_cast<uint8_t>(key), 0); }

  host::SimulatedClock clock_;
  host::EventLoop loop_{clock_};
  host::PcHost pc_host_{loop_};
  std::unique_ptr<host::TtyLine> tty_;
  int master_ = -1, slave_ = -1;
};

TEST_F(TtyLineSettingsTest, ApplyAndTheDialogSetTheDevicesSpeedAndFormat) {
  config.baud_rate = 1200;
  config.parity = 2;
  config.data_bits = 7;
  apply_configuration();
  termios t = device();
  EXPECT_EQ(cfgetospeed(&t), B1200);
  EXPECT_FALSE(t.c_cflag & CSTOPB);

  // 1200 -> 2400 -> 4800 -> 9600; 7 -> 8 -> 5 -> 6 bits; even -> none -> odd;
  // two stop bits.
  for (char key : std::string("vvvfffppa")) press(key);
  pc::keyboard_event(0x1C, 13, 0);
  line_parameters_dialog();
  t = device();
  EXPECT_EQ(cfgetospeed(&t), B9600);
  EXPECT_EQ(cfgetispeed(&t), B9600);
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_EQ(line_settings.data_bits, 6);
  EXPECT_EQ(line_settings.parity, 1);
}

}  // namespace
