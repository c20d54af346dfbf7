// ALT-S on a copy of the built program in a real terminal: a new speed and
// start emulation are written into the executable, and the next start runs
// with them, as the status line shows. A user who cannot write the program
// finds them at the next start too, from the settings file of their own.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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
  std::unique_ptr<TmuxSession> start(const std::string& command = {},
                                     const std::string& home = {}) {
    auto session = std::make_unique<TmuxSession>(
        command.empty() ? program_ : command,
        std::vector<std::string>{"ZOKA_COM3=modem", "ZOKA_AUDIO=off",
                                 "HOME=" + (home.empty() ? dir_ : home)});
    EXPECT_TRUE(session->wait_for("ALT-Z")) << session->capture();
    return session;
  }

  // ALT-S: the start emulation ANSI -> Minitel -> QNX -> Télétype, five
  // rows down; then ALT-X.
  static void choose_teletype_and_leave(TmuxSession& session) {
    session.press("M-s");
    ASSERT_TRUE(session.wait_for("Configuration de Zoka")) << session.capture();
    for (int i = 0; i < 5; ++i) session.press("Down");
    session.type("   ");
    ASSERT_TRUE(session.wait_for("Télétype")) << session.capture();
    session.press("Escape");
    ASSERT_TRUE(session.wait_for("│ TTY  │")) << session.capture();
    session.press("M-x");
    ASSERT_TRUE(session.wait_for("Sortir du programme")) << session.capture();
    session.type("O");
    ASSERT_TRUE(session.wait_until_exited()) << session.capture();
  }

  std::string dir_, program_;
};

TEST_F(SettingsInTmux, SpeedAndStartEmulationSurviveARestart) {
  {
    auto session = start();
    EXPECT_TRUE(session->wait_for("Com3 57600N 8 1")) << session->capture();
    session->press("M-s");
    ASSERT_TRUE(session->wait_for("Configuration de Zoka")) << session->capture();
    // Bauds: 57600 -> 115200 -> 230400, the fastest, kept in the record's
    // 16-bit field; five rows down, the start emulation ANSI -> Minitel ->
    // QNX -> Télétype.
    session->press("Down");
    session->type("  ");
    for (int i = 0; i < 4; ++i) session->press("Down");
    session->type("   ");
    ASSERT_TRUE(session->wait_for("Télétype")) << session->capture();
    session->press("Escape");
    ASSERT_TRUE(session->wait_for("Com3 230400N8 1")) << session->capture();
    session->press("M-x");
    ASSERT_TRUE(session->wait_for("Sortir du programme")) << session->capture();
    session->type("O");
    ASSERT_TRUE(session->wait_until_exited()) << session->capture();
  }
  auto again = start();
  ASSERT_TRUE(again->wait_for("Com3 230400N8 1")) << again->capture();
  EXPECT_TRUE(again->wait_for("│ TTY  │")) << again->capture();
}

// Another account's program, in a folder of its own: the user runs it
// without the right to write it or its folder.
TEST_F(SettingsInTmux, AUserWhoCannotWriteTheProgramKeepsTheStartEmulation) {
  const std::string home = dir_ + "/home";
  std::filesystem::create_directory(home);
  std::string command = program_;
  if (geteuid() == 0) {
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(chown(home.c_str(), kNobody, kNobody), 0);
    chmod(dir_.c_str(), 0755);
    command = "setpriv --reuid=65534 --regid=65534 --clear-groups -- " + program_;
  } else {
    chmod(home.c_str(), 0700);
    chmod(program_.c_str(), 0555);
    chmod(dir_.c_str(), 0555);
  }
  const auto stamp = std::filesystem::last_write_time(program_);
  {
    auto session = start(command, home);
    choose_teletype_and_leave(*session);
    EXPECT_EQ(session->capture().find("IMPOSSIBLE"), std::string::npos) << session->capture();
  }
  EXPECT_TRUE(std::filesystem::exists(home + "/.config/zoka/settings"));
  EXPECT_EQ(std::filesystem::last_write_time(program_), stamp);
  auto again = start(command, home);
  EXPECT_TRUE(again->wait_for("│ TTY  │")) << again->capture();
  chmod(dir_.c_str(), 0755);
}

}  // namespace
