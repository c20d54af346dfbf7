// ALT-S on a copy of the built program in a real terminal: a new speed and
// start emulation are written into the executable, and the next start runs
// with them, as the status line shows.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "support/tmux_session.h"

namespace {

using zoka_test::TmuxSession;

class SettingsInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zoka-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    program_ = dir_ + "/zoka";
    std::filesystem::copy_file(zoka_test::zoka_binary(), program_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The built-in modem: no call, so new line settings apply at once.
  std::unique_ptr<TmuxSession> start() {
    auto session = std::make_unique<TmuxSession>(
        program_, std::vector<std::string>{"ZOKA_COM3=modem", "ZOKA_AUDIO=off", "HOME=" + dir_});
    EXPECT_TRUE(session->wait_for("ALT-Z")) << session->capture();
    return session;
  }

  std::string dir_, program_;
};

TEST_F(SettingsInTmux, SpeedAndStartEmulationSurviveARestart) {
  {
    auto session = start();
    EXPECT_TRUE(session->wait_for("Com3 57600N 8 1")) << session->capture();
    session->press("M-s");
    ASSERT_TRUE(session->wait_for("Configuration de Zoka")) << session->capture();
    // Bauds: 57600 -> 75 -> 300; five rows down, the start emulation
    // ANSI -> Minitel -> QNX -> Télétype.
    session->press("Down");
    session->type("  ");
    for (int i = 0; i < 4; ++i) session->press("Down");
    session->type("   ");
    ASSERT_TRUE(session->wait_for("Télétype")) << session->capture();
    session->press("Escape");
    ASSERT_TRUE(session->wait_for("Com3 300  N 8 1")) << session->capture();
    session->press("M-x");
    ASSERT_TRUE(session->wait_for("Sortir du programme")) << session->capture();
    session->type("O");
    ASSERT_TRUE(session->wait_until_exited()) << session->capture();
  }
  auto again = start();
  ASSERT_TRUE(again->wait_for("Com3 300  N 8 1")) << again->capture();
  EXPECT_TRUE(again->wait_for("│ TTY  │")) << again->capture();
}

}  // namespace
