// Command keys that send to the line or talk to the modem: the ten macros,
// the password key with its pacing, hang-up; and Ctrl+ALT-L.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands_fixture.h"
#include "config/config_block.h"
#include "config/config_text.h"
#include "core/commands.h"
#include "pc/keyboard.h"
#include "screen/screen.h"
#include "serial/line_settings.h"

namespace {

using zoka_test::alt;
using zoka_test::CommandKeys;
using zoka_test::HarnessOptions;

TEST_F(CommandKeys, AltOneToAltZeroSendTheTenMacrosInOrder) {
  HarnessOptions options;
  options.configure = [](ConfigBlock& b) {
    for (int i = 0; i < kMacroCount; ++i) {
      const std::string text = "M" + std::to_string(i + 1) + "^M";
      set_config_text(b.macros[i], text.c_str());
    }
  };
  start(options);
  std::string sent;
  for (char digit : std::string("1234567890")) {
    key(alt(digit), 200);
    sent += h->take_sent();
  }
  EXPECT_EQ(sent, "M1\rM2\rM3\rM4\rM5\rM6\rM7\rM8\rM9\rM10\r");
}

TEST_F(CommandKeys, AMacroFillingItsWholeSlotStopsAtItsEnd) {
  start();
  std::memset(config.macros[0], 'a', sizeof config.macros[0]);
  std::memset(config.macros[1], 'b', sizeof config.macros[1]);
  key(alt('1'), 1500);
  EXPECT_EQ(h->take_sent(), std::string(sizeof config.macros[0] - 1, 'a'));
}

TEST_F(CommandKeys, CtrlSpaceSendsThePasswordOneByteEvery10Ms) {
  start();
  const std::string password = password_text;
  ASSERT_EQ(password.size(), 27u);
  std::vector<uint64_t> arrivals_ms;
  size_t seen = 0;
  h->type(std::string_view("\0", 1));  // CNTRL-SPACE
  ASSERT_TRUE(h->run_until([&] {
    const size_t now_sent = h->sent_bytes().size();
    for (; seen < now_sent; ++seen) arrivals_ms.push_back(h->now_ms());
    return now_sent >= password.size();
  }));
  h->run_ms(100);
  EXPECT_EQ(h->take_sent(), password);
  ASSERT_EQ(arrivals_ms.size(), password.size());
  for (size_t i = 1; i < arrivals_ms.size(); ++i)
    EXPECT_EQ(arrivals_ms[i] - arrivals_ms[i - 1], 10u) << "byte " << i;
}

TEST_F(CommandKeys, CtrlAltLShowsTheBuildDateAndAltLAloneDoesNot) {
  HarnessOptions options;
  options.env = {{"TZ", "UTC0"}};
  options.configure = [](ConfigBlock& b) { b.build_time = 1710496800; };  // 2024-03-15 10:00
  start(options);
  const std::string line = " Date de compilation : Fri Mar 15 10:00:00 2024";

  // A character typed with Ctrl just before does not make ALT-L the
  // build date key.
  h->press(0x1E, 0x01, pc::kShiftCtrl);  // Ctrl-A
  h->press(0x26, 0, pc::kShiftAlt);      // ALT-L
  h->run_ms(300);
  EXPECT_NE(cells(0, 0, static_cast<int>(line.size())), line);
  key("\x1b");  // out of the log dialog that ALT-L opened

  h->press(0x26, 0, pc::kShiftAlt | pc::kShiftCtrl);
  h->run_ms(300);
  EXPECT_EQ(cells(0, 0, static_cast<int>(line.size())), line);
  EXPECT_EQ(h->attr_at(0, 0), 0x4F);
  EXPECT_EQ(h->attr_at(static_cast<int>(line.size()) - 1, 0), 0x4F);
  EXPECT_NE(h->attr_at(static_cast<int>(line.size()), 0), 0x4F);
}

TEST_F(CommandKeys, CtrlAltLFromTheHostTerminal) {
  start();
  key("\x1b\x0c");  // what xterm sends for Ctrl+Alt+L
  EXPECT_EQ(cells(0, 0, 23), " Date de compilation : ");
}

TEST_F(CommandKeys, AltHWithoutCarrierSendsNothingAndKeepsDtr) {
  start();
  h->line().take_events();
  key(alt('h'), 5000);
  EXPECT_EQ(h->take_sent(), "");
  EXPECT_TRUE(h->line().take_events().empty());
}

TEST_F(CommandKeys, AltHWhereTheModemHangsUpOnDtrOnlyPulsesDtr) {
  start();
  h->set_carrier(true);
  h->run_ms(500);
  h->line().take_events();
  h->type(alt('h'));
  ASSERT_TRUE(h->run_until([&] { return !h->line().dtr(); }));
  const uint64_t dropped_ms = h->now_ms();
  h->set_carrier(false);
  ASSERT_TRUE(h->run_until([&] { return h->line().dtr(); }));
  EXPECT_EQ(h->now_ms() - dropped_ms, 500u);
  h->run_ms(5000);
  EXPECT_EQ(h->take_sent(), "");
}

TEST_F(CommandKeys, AltHWithAModemThatKeepsTheCallSendsTheHangUpString) {
  start();
  h->set_carrier(true);
  h->run_ms(500);
  key(alt('h'), 6000);
  EXPECT_EQ(h->take_sent(), "+++ATH0\r");  // the default "~~~+++~~~ATH0^M"
}

}  // namespace
