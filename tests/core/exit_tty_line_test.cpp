// Leaving with a call in progress on a real serial device (the tty backend
// on a pty pair): the call must outlive the program.
//
// A pty has no modem lines (TIOCMGET and TIOCMBIC fail on it), so DTR
// itself cannot be read from the other end. What decides whether a real
// port drops DTR when a program lets go of it is visible, though: the
// driver lowers DTR on the last close only when HUPCL is set, and the
// program lowers it through the UART's modem control register. So the test
// checks, after the program has ended and let go of the device: HUPCL still
// clear and the session's speed kept on the device, nothing sent on the
// line (no escape, no ATH), the line still passing bytes both ways, and the
// UART's DTR bit still set.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "host/line/tty_line.h"
#include "pc/io_bus.h"
#include "serial/line_settings.h"
#include "support/fd_read.h"
#include "support/harness.h"

namespace {

using zoka_test::Harness;
using zoka_test::HarnessOptions;
using zoka_test::read_available;

constexpr uint16_t kCom3Base = 0x3E8;
constexpr uint8_t kMcrDtr = 0x01;

class ExitOnTtyLine : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_path_ = ptsname(master_);
    // The far end of the cable stays plugged in: without an opener the
    // pty would vanish with the program's descriptor.
    cable_ = open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(cable_, 0);
  }
  void TearDown() override {
    if (cable_ >= 0) close(cable_);
    if (master_ >= 0) close(master_);
  }

  int master_ = -1;
  int cable_ = -1;
  std::string slave_path_;
};

TEST_F(ExitOnTtyLine, AnsweringYesLeavesTheCallUp) {
  uint16_t dtr_register = 0;
  {
    HarnessOptions options;
    options.com_ports = {3};
    options.real_wait_ms = 2;
    const std::string path = slave_path_;
    options.make_backend = [path](host::EventLoop& loop,
                                  int com) -> std::unique_ptr<pc::LineBackend> {
      auto line = std::make_unique<host::TtyLine>(loop, path);
      if (!line->open().empty()) return nullptr;
      return line;
    };
    Harness h(options);
    ASSERT_TRUE(h.wait_for_text("ALT-Z"));
    ASSERT_EQ(line_settings.port, 3);
    h.run_ms(1000);
    read_available(master_, 0);  // what start-up sent (nothing with a carrier)

    h.type("\x1bx");
    ASSERT_TRUE(h.wait_for_text("Sortir du programme"));
    h.type("O");
    ASSERT_TRUE(h.wait_for_exit());
    dtr_register = pc::inb(kCom3Base + 4);
  }  // the program has let go of the device

  EXPECT_TRUE(dtr_register & kMcrDtr) << "the UART kept DTR";
  termios seen{};
  ASSERT_EQ(tcgetattr(master_, &seen), 0);
  EXPECT_FALSE(seen.c_cflag & HUPCL) << "a last close would drop DTR";
  EXPECT_EQ(cfgetospeed(&seen), B57600) << "the session's speed stays on the line";
  EXPECT_EQ(read_available(master_, 100), "") << "nothing sent while leaving";

  ASSERT_EQ(write(master_, "encore la\r\n", 11), 11);
  EXPECT_EQ(read_available(cable_, 1000), "encore la\r\n");
  ASSERT_EQ(write(cable_, "ATH\r", 4), 4);
  EXPECT_EQ(read_available(master_, 1000), "ATH\r");
}

}  // namespace
