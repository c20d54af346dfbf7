// Command keys in the running program: the switches, the emulations, the
// status line toggle, DoorWay, clearing, break, an unknown key and the
// missing redraw after ALT-X.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/session.h"
#include "commands_fixture.h"
#include "config/config_block.h"
#include "core/status_line.h"
#include "pc/cp437.h"
#include "screen/cells.h"
#include "screen/screen.h"
#include "support/speaker_recorder.h"
#include "term/ansi_state.h"
#include "term/qnx.h"
#include "term/terminal.h"

namespace {

using zoka_test::alt;
using zoka_test::CommandKeys;
using zoka_test::HarnessOptions;

// 930 and 1190 Hz as the timer's divisor gives them.
constexpr uint32_t kOpenLow = 931, kOpenHigh = 1191;

HarnessOptions with_sound_effects() {
  HarnessOptions options;
  options.configure = [](ConfigBlock& b) { b.sound_effects = 1; };
  return options;
}

HarnessOptions with_terminal_attr(uint8_t attr) {
  HarnessOptions options;
  options.configure = [attr](ConfigBlock& b) { b.terminal_attr = attr; };
  return options;
}

TEST_F(CommandKeys, SwitchesShowOnTheStatusLineAndSoundTheOpeningEffect) {
  start(with_sound_effects());
  struct Case {
    char key;
    int col;
    const char* text;  // CP437
  };
  const Case cases[] = {
      {'e', 25, "HDX │"_cp437},  {'e', 25, "FDX │"_cp437}, {'r', 38, "CR-->CR+LF │"_cp437},
      {'r', 38, "            "}, {'a', 18, "ANSI "},       {'q', 18, "QNX  "},
      {'t', 18, "TTY  "},
  };
  for (const Case& c : cases) {
    zoka_test::SpeakerLog speaker;
    key(alt(c.key));
    EXPECT_EQ(cells(c.col, 24, static_cast<int>(std::string(c.text).size())), c.text)
        << "ALT-" << c.key;
    EXPECT_EQ(speaker.tones(), (std::vector<uint32_t>{kOpenLow, kOpenHigh})) << "ALT-" << c.key;
  }
  EXPECT_EQ(local_echo, 0);
  EXPECT_EQ(cr_adds_lf, 0);
}

TEST_F(CommandKeys, SwitchingBetweenTextEmulationsKeepsTheScreen) {
  start(with_terminal_attr(0x1E));
  h->remote_send(
      "\x0c"
      "Bonjour");
  h->run_ms(200);
  screen_state.text_attr = 0x4A;  // as a server's colour would leave it
  key(alt('a'));
  key(alt('q'));
  EXPECT_EQ(cells(0, 0, 7), "Bonjour");
  EXPECT_EQ(screen_state.text_attr, 0x1E);
  EXPECT_EQ(qnx_attr, 0x1E);
  EXPECT_EQ(session_state.emulation, Emulation::kQnx);
}

TEST_F(CommandKeys, VideotexComesWithItsPanelAndLeavingItClearsTheScreen) {
  start(with_terminal_attr(0x1E));
  key(alt('v'));
  EXPECT_EQ(session_state.emulation, Emulation::kVideotex);
  // The side panel replaces the bottom row: port and speed at X + 4, X + 9.
  EXPECT_EQ(cells(62, 19, 4), "Com3");
  EXPECT_EQ(cells(67, 19, 5), "57600");
  EXPECT_EQ(h->attr_at(62, 19), 0x30);
  EXPECT_EQ(h->row(24).find("Aide"), std::string::npos);

  h->remote_send("Page");
  h->run_ms(200);
  key(alt('t'));
  EXPECT_EQ(session_state.emulation, Emulation::kTty);
  EXPECT_EQ(cells(0, 0, 80), std::string(80, ' '));
  EXPECT_EQ(h->attr_at(40, 10), 0x1E);
  EXPECT_EQ(cells(18, 24, 3), "TTY");
  EXPECT_EQ(screen_state.palette_changed, 0);
}

TEST_F(CommandKeys, AltFInVideotexDoesNothingNotEvenTheRedraw) {
  start();
  key(alt('v'));
  put_text_at(62, 19, "####", 0x07);
  key(alt('f'));
  EXPECT_EQ(status_hidden, 0);
  EXPECT_EQ(cells(62, 19, 4), "####");
}

TEST_F(CommandKeys, AltFHidesTheStatusLineAndGivesTheRowToTheTerminal) {
  start();
  key(alt('f'));
  EXPECT_EQ(status_hidden, 1);
  EXPECT_EQ(cells(0, 24, 80), std::string(80, ' '));
  EXPECT_EQ(h->attr_at(79, 24), 0x07);
  EXPECT_EQ(screen_state.bottom_row, 24);
  // Text now scrolls through the last row.
  h->remote_send(
      "\x0c"
      "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"
      "bas");
  h->run_ms(300);
  EXPECT_EQ(cells(0, 24, 3), "bas");

  key(alt('f'));
  EXPECT_EQ(status_hidden, 0);
  EXPECT_EQ(screen_state.bottom_row, 23);
  EXPECT_EQ(h->cursor_row(), 23);
  EXPECT_EQ(cells(1, 24, 4), "Com3");
}

TEST_F(CommandKeys, HiddenStatusLineStillLetsVideotexDrawItsPanel) {
  start();
  key(alt('f'));
  ASSERT_EQ(status_hidden, 1);
  key(alt('v'));
  EXPECT_EQ(cells(62, 19, 4), "Com3");
}

TEST_F(CommandKeys, AltEqualsEntersDoorWayOnlyInAnsi) {
  start();
  key(alt('t'));
  put_text_at(0, 24, "XXXXXXXX", 0x07);
  key(alt('='));
  EXPECT_EQ(doorway_mode, 0);
  EXPECT_EQ(cells(1, 24, 4), "Com3");  // redrawn all the same
  EXPECT_EQ(cells(2, 1, 4), "    ");   // no notice

  key(alt('a'));
  key(alt('='));
  EXPECT_EQ(doorway_mode, 1);
  EXPECT_EQ(cells(18, 24, 4), "DWAY");
  EXPECT_EQ(cells(60, 24, 15), "│ ZOKA: ALT= │ "_cp437);
  EXPECT_EQ(cells(2, 1, 28), "Mode terminal DOORWAY actif.");
}

TEST_F(CommandKeys, UnknownKeyOnlyRedrawsTheStatusLine) {
  start(with_sound_effects());
  h->remote_send(
      "\x0c"
      "Texte");
  h->run_ms(200);
  const std::string before = h->screen_text();
  put_text_at(0, 24, "XXXXXXXX", 0x07);
  zoka_test::SpeakerLog speaker;
  key(alt('y'));
  EXPECT_EQ(h->screen_text(), before);
  EXPECT_TRUE(speaker.events.empty());
  EXPECT_EQ(h->take_sent(), "");
}

TEST_F(CommandKeys, AfterAltXTheStatusLineIsNotDrawnAgain) {
  start();
  h->type(alt('x'));
  ASSERT_TRUE(h->wait_for_text("Sortir du programme"));
  h->type("o");
  ASSERT_TRUE(h->wait_for_exit());
  EXPECT_EQ(session_state.quit_requested, 1);
  EXPECT_EQ(h->row(24).find("Aide:ALT-Z"), std::string::npos);
}

struct ClearCase {
  char emulation;
  uint8_t qnx_attr;  // as the QNX server would have left it
  uint8_t expected_attr;
};

class ClearKey : public CommandKeys, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearKey, ClearsTheTerminalAreaInTheEmulationsAttribute) {
  const ClearCase c = GetParam();
  start(with_terminal_attr(0x1E));
  key(alt(c.emulation));
  qnx_attr = c.qnx_attr;
  h->remote_send("Texte");
  h->run_ms(200);
  key(alt('c'));
  EXPECT_EQ(cells(0, 0, 5), "     ");
  EXPECT_EQ(h->attr_at(0, 0), c.expected_attr);
  EXPECT_EQ(h->attr_at(79, 23), c.expected_attr);
  EXPECT_EQ(screen_state.text_attr, 0x1E);
  EXPECT_EQ(h->cursor_col(), 0);
  EXPECT_EQ(h->cursor_row(), 0);
  EXPECT_EQ(cells(1, 24, 4), "Com3");
}

INSTANTIATE_TEST_SUITE_P(Emulations, ClearKey,
                         ::testing::Values(ClearCase{'t', 0, 0x1E}, ClearCase{'q', 0x35, 0x35},
                                           ClearCase{'q', 0, 0x07}));

TEST_F(CommandKeys, AltCInAnsiDropsAHalfReceivedSequence) {
  start();
  key(alt('a'));
  h->remote_send("\x1b[2;");
  h->run_ms(200);
  key(alt('c'));
  h->remote_send("5Hok");
  h->run_ms(200);
  EXPECT_EQ(cells(0, 0, 4), "5Hok");
  EXPECT_EQ(ansi_state.parser_state, 0);
}

TEST_F(CommandKeys, AltBSendsABreakOnTheLinePort) {
  start();
  h->line().take_events();
  key(alt('b'));
  EXPECT_EQ(h->line().take_events(), (std::vector<std::string>{"break on", "break off"}));
}

}  // namespace
