// ALT-D with the sample companion module: what it changes is taken back on
// exit status 0, nothing on status 1 (the directory then opens), the
// status line hidden through offset 154, the kept value handed on.
#include "serial/companion_module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/session.h"
#include "dialer_fixture.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "term/terminal.h"

namespace {

using zoka_test::DialerTest;
using zoka_test::HarnessOptions;

class CompanionModule : public DialerTest {
 protected:
  void start_with_module(std::vector<std::pair<std::string, std::optional<std::string>>> env = {}) {
    HarnessOptions options;
    options.env = std::move(env);
    options.configure = [](ConfigBlock& b) {
      b.start_terminal = 0;
      b.baud_rate = 9600;
    };
    start(std::move(options));
    const std::string sample = std::string(ZOKA_BINARY_DIR) + "/zoka-sample-dialer";
    std::strncpy(companion_path, sample.c_str(), sizeof companion_path - 1);
  }
};

TEST_F(CompanionModule, StatusZeroTakesBackTheSpeedAndTheEmulationAndShowsTheText) {
  start_with_module();
  ASSERT_EQ(session_state.emulation, Emulation::kTty);
  ASSERT_EQ(zoka_test::format_text(h->line().format()), "9600 8N1");
  key("\x1b"
      "d",
      1000);
  EXPECT_EQ(line_settings.speed, 2400);
  EXPECT_EQ(zoka_test::format_text(h->line().format()), "2400 8N1");
  EXPECT_EQ(session_state.emulation, Emulation::kAnsi);
  EXPECT_NE(h->screen_text().find("Module d'exemple: appel numero 1"), std::string::npos)
      << h->screen_text();
  EXPECT_EQ(h->take_sent(), "");  // the text is shown, not sent
  EXPECT_EQ(screen_state.status_hidden, 0);

  // The value the module kept comes back to it at the next run.
  key("\x1b"
      "d",
      1000);
  EXPECT_NE(h->screen_text().find("appel numero 2"), std::string::npos) << h->screen_text();
  EXPECT_EQ(companion_kept_value, 2u);
}

TEST_F(CompanionModule, StatusOneKeepsTheSettingsAndOpensTheDirectory) {
  start_with_module({{"ZOKA_SAMPLE_STATUS", "1"}});
  key("\x1b"
      "d",
      1000);
  EXPECT_TRUE(row_holds(1, "Petit répertoire téléphonique")) << h->screen_text();
  EXPECT_EQ(line_settings.speed, 9600);
  EXPECT_EQ(zoka_test::format_text(h->line().format()), "9600 8N1");
  EXPECT_EQ(session_state.emulation, Emulation::kTty);
  EXPECT_EQ(companion_kept_value, 0u);
  key("\x1b");
}

TEST_F(CompanionModule, OffsetOneFiftyFourHidesTheStatusLine) {
  start_with_module({{"ZOKA_SAMPLE_HIDE_STATUS", "1"}});
  ASSERT_TRUE(row_holds(24, "Aide:ALT-Z"));
  key("\x1b"
      "d",
      1000);
  EXPECT_EQ(screen_state.status_hidden, 1);
  EXPECT_FALSE(row_holds(24, "Aide:ALT-Z"));
}

TEST_F(CompanionModule, NoModuleOrAnotherModemOpensTheDirectory) {
  start_with_module();
  line_settings.modem_type = 2;
  EXPECT_FALSE(run_companion());
  line_settings.modem_type = 1;
  companion_path[0] = '\0';
  key("\x1b"
      "d");
  EXPECT_TRUE(row_holds(1, "Petit répertoire téléphonique"));
  key("\x1b");
}

}  // namespace
