// Port settings as a user meets them in a real terminal: a bad setting for
// a port that is not the line port stays readable before the screen is
// taken, and a pty line named by a link is found while the program runs
// (the link, the help screen) and its link goes at the exit.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/tmux_session.h"

namespace {

using zoka_test::TmuxSession;

TEST(PortSettingsInTmux, ABadPortIsReadableAndAPtyLinkIsFoundWhileTheProgramRuns) {
  char pattern[] = "/tmp/zoka-ptylink-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string link = dir + "/modem";
  // 100 columns: the help page's last row holds the whole link path.
  TmuxSession session(zoka_test::zoka_binary() + "; echo zoka-ended; sleep 30",
                      {"ZOKA_COM1=carrier-pigeon", "ZOKA_COM3=pty:" + link}, 100, 25);
  EXPECT_TRUE(session.wait_for("ZOKA_COM1=carrier-pigeon: ce n'est pas une ligne"))
      << session.capture();
  ASSERT_TRUE(session.wait_for("ALT-Z")) << session.capture();

  char target[256] = {};
  ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target).rfind("/dev/pts/", 0), 0u) << target;

  session.press("M-z");
  EXPECT_TRUE(session.wait_for("Pseudo-terminal : " + std::string(target) + " (lien " + link + ")"))
      << session.capture();
  session.press("M-x");
  ASSERT_TRUE(session.wait_for("Sortir du programme")) << session.capture();
  session.type("o");
  ASSERT_TRUE(session.wait_for("zoka-ended")) << session.capture();
  struct stat st;
  EXPECT_NE(lstat(link.c_str(), &st), 0) << "the link went with the program";
  rmdir(dir.c_str());
}

}  // namespace
