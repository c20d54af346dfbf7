// The built program left as a user leaves it, from a shell in a real
// terminal: ALT-Z, ALT-X, O. The closing screen stays in the terminal's normal
// screen, the terminal is as the shell had it, typing a command works,
// and a call up on a serial device (the tty backend on a pty pair) is still
// up once the program has ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "support/fd_read.h"
#include "support/tmux_session.h"

namespace {

using zoka_test::read_available;
using zoka_test::TmuxSession;

// The far end of a serial cable: a pty whose slave the program opens as
// its line, kept open here too so that the line outlives the program.
class SerialCable {
 public:
  SerialCable() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    path_ = ptsname(master_);
    far_end_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  }
  ~SerialCable() {
    if (far_end_ >= 0) close(far_end_);
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return master_ >= 0 && far_end_ >= 0; }
  const std::string& path() const { return path_; }
  int modem() const { return master_; }
  int far_end() const { return far_end_; }

 private:
  int master_ = -1;
  int far_end_ = -1;
  std::string path_;
};

class ExitInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zoka-exit-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(cable_.ok());
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // A shell with a prompt of its own, the way a user starts the program.
  std::unique_ptr<TmuxSession> start_shell() {
    auto session = std::make_unique<TmuxSession>("exec bash --norc --noprofile -i",
                                                 std::vector<std::string>{"PS1=shell-ready$ "});
    EXPECT_TRUE(session->wait_for("shell-ready$")) << session->capture();
    return session;
  }

  std::string dir_;
  SerialCable cable_;
};

TEST_F(ExitInTmux, AltZAltXThenOGivesTheShellBackWithTheClosingScreen) {
  auto shell = start_shell();
  shell->type("clear; stty -g > " + dir_ + "/before; ZOKA_COM3=tty:" + cable_.path() + " " +
              zoka_test::zoka_binary() + "; echo zoka-status=$?; stty -g > " + dir_ + "/after\r");
  ASSERT_TRUE(shell->wait_for("ALT-Z")) << shell->capture();
  EXPECT_EQ(shell->pane_format("#{alternate_on}"), "1");

  // From the help screen, where a command key takes effect at once.
  shell->press("M-z");
  ASSERT_TRUE(shell->wait_for("Cet écran d'aide")) << shell->capture();
  shell->press("M-x");
  ASSERT_TRUE(shell->wait_for("Sortir du programme")) << shell->capture();
  shell->type("O");
  ASSERT_TRUE(shell->wait_for("zoka-status=0")) << shell->capture();

  // The closing screen, in the normal screen above the prompt.
  const std::string pane = shell->capture();
  EXPECT_NE(pane.find("Merci d'avoir utilisé ZOKA !"), std::string::npos) << pane;
  EXPECT_NE(pane.find("███████  ▄█████▄"), std::string::npos) << pane;
  EXPECT_LT(pane.find("╔"), pane.find("zoka-status=0")) << pane;

  // The terminal as the shell had it: modes, and the line discipline.
  EXPECT_EQ(shell->pane_format("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} "
                               "#{mouse_any_flag} #{mouse_button_flag} #{mouse_sgr_flag}"),
            "0 1 0 0 0 0");
  shell->type("cmp -s " + dir_ + "/before " + dir_ + "/after && echo tty-as-before\r");
  EXPECT_TRUE(shell->wait_for("tty-as-before")) << shell->capture();
  shell->type("echo typed-$((6*7))\r");
  EXPECT_TRUE(shell->wait_for("typed-42")) << shell->capture();

  // The call is still up: see exit_tty_line_test.cpp for why these show it
  // on a pty, which has no modem lines to read.
  termios seen{};
  ASSERT_EQ(tcgetattr(cable_.modem(), &seen), 0);
  EXPECT_FALSE(seen.c_cflag & HUPCL);
  EXPECT_EQ(cfgetospeed(&seen), B57600);
  EXPECT_EQ(read_available(cable_.modem(), 100), "") << "nothing sent on the line";
  ASSERT_EQ(write(cable_.modem(), "toujours la\r\n", 13), 13);
  EXPECT_EQ(read_available(cable_.far_end(), 1000), "toujours la\r\n");
}

}  // namespace
