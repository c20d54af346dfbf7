// The sample companion module as ZOKA.DIA beside a copy of the built
// program, run from ALT-D in a real terminal: its text on the screen, the
// speed and emulation it chose in the status line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/program_copy.h"
#include "support/tmux_session.h"

namespace {

using zoka_test::ProgramCopy;
using zoka_test::TmuxSession;

TEST(CompanionModuleInTmux, AltDRunsTheModuleAndTakesBackWhatItChose) {
  ProgramCopy program([](ConfigBlock& b) {
    b.start_terminal = 0;
    b.baud_rate = 9600;
  });
  ASSERT_TRUE(program.ok());
  std::filesystem::copy_file(std::string(ZOKA_BINARY_DIR) + "/zoka-sample-dialer",
                             program.dir() + "/ZOKA.DIA");
  TmuxSession session(program.path(), {"ZOKA_COM3=modem"});
  ASSERT_TRUE(session.wait_for("ALT-Z")) << session.capture();
  ASSERT_TRUE(session.wait_for("9600")) << session.capture();
  session.press("M-d");
  ASSERT_TRUE(session.wait_for("Module d'exemple: appel numero 1")) << session.capture();
  EXPECT_TRUE(session.wait_for("2400")) << session.capture();
  EXPECT_TRUE(session.wait_for("ANSI")) << session.capture();
  // The terminal came back to the program whole: its screen and status line.
  EXPECT_EQ(session.pane_format("#{alternate_on}"), "1");
  EXPECT_TRUE(session.wait_for("Aide:ALT-Z")) << session.capture();
  session.press("M-d");
  EXPECT_TRUE(session.wait_for("appel numero 2")) << session.capture();
}

}  // namespace
