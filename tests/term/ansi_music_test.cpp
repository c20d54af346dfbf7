// ANSI music: ESC [ M, the tune text read from the line, foreground and
// background play, and the limits of the text.
#include <algorithm>
#include <string>

#include "ansi_fixture.h"
#include "support/speaker_recorder.h"
#include "transfer/services.h"

namespace {

using zoka_test::SoundStep;
using zoka_test::SpeakerLog;

constexpr uint32_t kC3 = 520, kD3 = 584, kE3 = 656, kC4 = 1040, kE4 = 1313;

class AnsiMusicTest : public AnsiTest {
 protected:
  SpeakerLog speaker;
};

TEST_F(AnsiMusicTest, TuneIsPlayedAndNothingOfItShown) {
  receive("\x1b[MF T120 O3 L8 C D E\x0eok");
  EXPECT_EQ(speaker.tones(), (std::vector<uint32_t>{kC3, kD3, kE3}));
  const std::vector<SoundStep> want = {{kC3, 218}, {0, 31}, {kD3, 218}, {0, 31}, {kE3, 218}};
  EXPECT_EQ(speaker.steps(), want) << SpeakerLog::describe(speaker.steps());
  // The terminator is dropped; what follows is text.
  EXPECT_EQ(row_text(0, 0, 3), "ok ");
  EXPECT_EQ(backlog_text(), "ok");
  EXPECT_EQ(tune_background, 0);
}

TEST_F(AnsiMusicTest, StyleLetterAfterTheMTakesTheTempo) {
  // M T reads as a style command, and the digit 1 ends the tune at once.
  receive("\x1b[MT120CDE\x0eok");
  EXPECT_TRUE(speaker.events.empty());
  EXPECT_EQ(row_text(0, 0, 3), "ok ");
  receive("\x1b[Mfcde\x0e");  // lower case is music too
  EXPECT_EQ(speaker.tones().size(), 3u);
}

TEST_F(AnsiMusicTest, WithoutAnsiMusicItIsDeleteLine) {
  ansi_music_active = 0;
  fill_terminal_rows();
  cursor_to(0, 0);
  receive("\x1b[MC");
  EXPECT_TRUE(speaker.events.empty());
  EXPECT_EQ(row_text(0, 1, 79), std::string(79, 'b'));
  EXPECT_EQ(read_char_at(0, 0), 'C');
}

TEST_F(AnsiMusicTest, TimeOutEndsTheText) {
  const uint64_t before = host.now_us();
  receive("\x1b[MFC");
  EXPECT_EQ(speaker.tones().size(), 1u);
  EXPECT_GE(speaker.events.front().time_us - before, 1000000u);  // waited for more
}

// A thousand whole notes at the slowest tempo: more than an hour and a half
// of music that a server can send in one line.
std::string endless_tune(bool background) {
  return std::string("\x1b[M") + (background ? "B" : "F") + "T32L1" + std::string(1000, 'C') +
         "\x0e";
}

constexpr uint8_t kEsc = 27, kCtrlX = 24;
constexpr uint8_t kScanEsc = 0x01, kScanX = 0x2D;

// Esc and Ctrl-X end the tune within the note they come in, foreground or
// background, even behind keys typed before them (twenty fill the
// keyboard buffer); those keys and the text behind the tune then reach
// the terminal.
TEST_F(AnsiMusicTest, EscOrCtrlXEndsALongTune) {
  const struct {
    uint8_t character, scan;
    bool background;
    int typed_before;
  } cases[] = {{kEsc, kScanEsc, false, 1},
               {kCtrlX, kScanX, false, 1},
               {kEsc, kScanEsc, true, 1},
               {kCtrlX, kScanX, true, 1},
               {kEsc, kScanEsc, false, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << int{c.character} << (c.background ? " background " : " ") << c.typed_before);
    speaker.events.clear();
    clear_terminal(0x07);
    sent();
    line.inject(endless_tune(c.background) + "apres");
    const uint64_t key_us = host.now_us() + 20'000'000;
    host.at(key_us - 1'000'000, [&c] {
      for (int i = 0; i < c.typed_before; ++i) press('a', 0x1E);
    });
    host.at(key_us, [&c] { press(c.character, c.scan); });
    run_terminal();
    ASSERT_FALSE(speaker.events.empty());
    EXPECT_EQ(speaker.events.back().frequency_hz, 0u);
    EXPECT_LT(speaker.events.back().time_us, key_us + 1000);  // silent at once
    EXPECT_LE(speaker.tones().size(), 4u);
    EXPECT_EQ(row_text(0, 0, 5), "apres");
    EXPECT_EQ(sent(), std::string(c.typed_before, 'a'));  // sent after the tune
    EXPECT_EQ(tune_background, 0);
  }
}
TEST_F(AnsiMusicTest, StopKeyWhileTheTextComesInPlaysNothing) {
  for (const uint8_t character : {kEsc, kCtrlX}) {
    SCOPED_TRACE(int{character});
    speaker.events.clear();
    line.inject("\x1b[MFCD");
    host.at(host.now_us() + 500000, [character] { press(character, 0x10); });
    run_terminal();
    EXPECT_TRUE(speaker.events.empty());
  }
}

TEST_F(AnsiMusicTest, StopKeyDropsTheTunesQueuedBehind) {
  const uint64_t key_us = host.now_us() + 10'000'000;
  host.at(key_us, [] { press(kEsc, kScanEsc); });
  receive(endless_tune(true) + "\x1b[MFL4EEEE\x0e" + "fin");
  EXPECT_LT(speaker.events.back().time_us, key_us + 1000);
  const std::vector<uint32_t> tones = speaker.tones();
  EXPECT_EQ(std::count(tones.begin(), tones.end(), kE4), 0);
  EXPECT_EQ(row_text(0, 0, 3), "fin");
}

// ALT-X ends the tune at once and the exit dialog comes up; answered no,
// the terminal goes on with what followed the tune.
TEST_F(AnsiMusicTest, AltXEndsTheTuneAndOpensTheExitDialog) {
  const uint64_t key_us = host.now_us() + 20'000'000;
  bool dialog_seen = false;
  host.at(key_us, [] { pc::keyboard_event(kScanX, 0, pc::kShiftAlt); });
  host.at(key_us + 5'000'000, [&] {
    dialog_seen = row_text(12, 10, 4) == "O/N:";
    press('n', 0x31);
  });
  receive(endless_tune(false) + "apres");
  EXPECT_LT(speaker.events.back().time_us, key_us + 1000);
  EXPECT_TRUE(dialog_seen);
  EXPECT_EQ(session_state.quit_requested, 0);
  EXPECT_EQ(row_text(0, 0, 5), "apres");
}

TEST_F(AnsiMusicTest, TextStopsAt1022BytesAfterTheM) {
  receive("\x1b[MFL64T255" + std::string(1022 - 8, 'C') + "CCCC");
  EXPECT_EQ(speaker.tones().size(), 1022u - 8);
  EXPECT_EQ(row_text(0, 0, 5), "CCCC ");  // the rest is text
}

TEST_F(AnsiMusicTest, BackgroundTuneLetsTheTerminalRun) {
  uint64_t text_seen_us = 0;
  host.on_pump([&] {
    if (text_seen_us == 0 && row_text(0, 0, 5) == "hello") text_seen_us = host.now_us();
    return false;
  });
  receive("\x1b[MBT120L4CDEC\x0ehello");
  ASSERT_EQ(speaker.tones().size(), 4u);
  ASSERT_NE(text_seen_us, 0u);
  EXPECT_LT(text_seen_us, speaker.events.back().time_us);  // drawn while it played
  EXPECT_EQ(tune_background, 0);
}

TEST_F(AnsiMusicTest, TuneArrivingDuringABackgroundTuneWaitsItsTurn) {
  receive(
      "\x1b[MBT120L4CC\x0e\x1b[MFL4EE\x0e"
      "done");
  EXPECT_EQ(speaker.tones(), (std::vector<uint32_t>{kC4, kC4, kE4, kE4}));
  // No tone overlaps another: each starts after the previous one stopped.
  for (size_t i = 1; i < speaker.events.size(); ++i)
    EXPECT_LE(speaker.events[i - 1].time_us, speaker.events[i].time_us);
  EXPECT_EQ(row_text(0, 0, 4), "done");
  EXPECT_EQ(tune_background, 0);
}

// The reader the tune text is collected with (a transfer service).
TEST_F(AnsiMusicTest, WaitByteLastsItsPeriodsOnTheSecondsClock) {
  // N + 1 periods, each ending when the seconds clock has moved on by P + 1.
  const struct {
    int period_s, periods;
    uint64_t want_s;
  } cases[] = {{1, 1, 4}, {2, 10, 33}, {1, 0, 2}, {0, 0, 1}};
  for (const auto& c : cases) {
    host.advance_us(1000000 - host.now_us() % 1000000);  // on a second boundary
    const uint64_t start = host.now_us();
    EXPECT_EQ(wait_byte(c.period_s, c.periods), kWaitTimeout);
    EXPECT_EQ((host.now_us() - start) / 1000000, c.want_s) << c.period_s << "," << c.periods;
  }
  host.at(host.now_us() + 1500000, [this] { line.inject("Z"); });
  EXPECT_EQ(wait_byte(1, 1), 'Z');
  host.at(host.now_us() + 500000, [] { press('a', 0x1E); });  // other keys are dropped
  host.at(host.now_us() + 700000, [] { press(24, 0x2D); });
  EXPECT_EQ(wait_byte(5, 5), kWaitUserAbort);
  EXPECT_FALSE(key_waiting());
}

}  // namespace
