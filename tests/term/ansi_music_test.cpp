// ANSI music: ESC [ M, the tune text read from the line, foreground and
// background play, and the limits of the text.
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

TEST_F(AnsiMusicTest, TimeOutOrCtrlXEndsTheText) {
  const uint64_t before = host.now_us();
  receive("\x1b[MFC");
  EXPECT_EQ(speaker.tones().size(), 1u);
  EXPECT_GE(speaker.events.front().time_us - before, 1000000u);  // waited for more
  speaker.events.clear();
  line.inject("\x1b[MFCD");
  host.at(host.now_us() + 500000, [] { press(24, 0x2D); });  // Ctrl-X while it waits
  run_terminal();
  EXPECT_EQ(speaker.tones().size(), 2u);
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
