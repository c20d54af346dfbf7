// The tune player on the emulated speaker, timed on the simulated clock.
#include <gtest/gtest.h>

#include "sound/music.h"
#include "support/sim_host.h"
#include "support/speaker_recorder.h"

namespace {

using zoka_test::SoundStep;
using zoka_test::SpeakerLog;

class TuneTest : public ::testing::Test {
 protected:
  std::vector<SoundStep> play(const char* tune) {
    log.events.clear();
    play_tune(tune);
    EXPECT_EQ(pc::speaker_frequency_hz(), 0u) << "speaker left on after " << tune;
    return log.steps();
  }
  std::vector<uint32_t> tones(const char* tune) {
    play(tune);
    return log.tones();
  }

  zoka_test::SimHost host;
  SpeakerLog log;
};

// The PIT rounds: 1193182 / (1193180 / f).
constexpr uint32_t kA4 = 1744, kB4 = 1953, kF3 = 688, kD3 = 584, kC3 = 520, kASharp2 = 460;

TEST_F(TuneTest, StartTuneToTheMillisecond) {
  const std::vector<SoundStep> want = {
      {kF3, 218},      {0, 31},        // F, L8
      {kD3, 109},      {0, 15 + 125},  // D16, then P16
      {kC3, 109},      {0, 15 + 125},  // C16, then P16
      {kASharp2, 327},                 // <A+. dotted eighth
  };
  const auto got = play("T120o3 L8  FD16 P16 C16 P16 <A+.");
  EXPECT_EQ(got, want) << SpeakerLog::describe(got);
  // The last silence of the dotted note is waited out before play_tune returns.
  EXPECT_EQ(host.now_us() - log.events.back().time_us, 31000u);
}

struct TimingCase {
  const char* tune;
  std::vector<SoundStep> steps;
};

class TuneTimingTest : public TuneTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(TuneTimingTest, Steps) {
  const auto got = play(GetParam().tune);
  EXPECT_EQ(got, GetParam().steps) << GetParam().tune << ": " << SpeakerLog::describe(got);
}

INSTANTIATE_TEST_SUITE_P(
    Tunes, TuneTimingTest,
    ::testing::Values(
        // L4 at tempo 120, normal style: 1680000 / 3840 then 240000 / 3840.
        TimingCase{"L4 A B", {{kA4, 437}, {0, 62}, {kB4, 437}}},
        // A length after a note is for that note only; L changes the default.
        TimingCase{"A8 B", {{kA4, 218}, {0, 31}, {kB4, 437}}},
        TimingCase{"L8 A B", {{kA4, 218}, {0, 31}, {kB4, 218}}},
        // Dots add half the plain length each.
        TimingCase{"A. B.. A", {{kA4, 655}, {0, 62}, {kB4, 873}, {0, 62}, {kA4, 437}}},
        // T20 is out of range: the tempo stays 120. T255 is taken.
        TimingCase{"T20 A B", {{kA4, 437}, {0, 62}, {kB4, 437}}},
        TimingCase{"T255 A B", {{kA4, 205}, {0, 29}, {kB4, 205}}},
        // Staccato and legato.
        TimingCase{"MS A B", {{kA4, 375}, {0, 125}, {kB4, 375}}},
        TimingCase{"ML A B", {{kA4, 500}, {kB4, 500}}},
        // A rest of P4, and N0 resting for the note length.
        TimingCase{"A P4 B", {{kA4, 437}, {0, 62 + 500}, {kB4, 437}}},
        TimingCase{"A N0 B", {{kA4, 437}, {0, 62 + 499}, {kB4, 437}}},
        TimingCase{"N48", {{1079, 437}}},
        // The tune ends at the first character that is no command.
        TimingCase{"A X B", {{kA4, 437}}},
        // MT: M takes the T, then '1' ends the tune. MF is background off.
        TimingCase{"MT120CDE", {}}, TimingCase{"MFT120O4AB", {{kA4, 437}, {0, 62}, {kB4, 437}}}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return std::to_string(info.index); });

TEST_F(TuneTest, OctavesStopAtSeven) {
  const auto seven = tones("O3 >>>> A");
  ASSERT_EQ(seven.size(), 1u);
  EXPECT_EQ(tones("O3 >>>>> A"), seven);
  EXPECT_EQ(tones("O3 >>>>>>>> A"), seven);
  EXPECT_EQ(tones("O7 A"), seven);
  EXPECT_NE(tones("O3 >>> A"), seven);
  // And '<' stops at octave 1.
  EXPECT_EQ(tones("O3 <<<<<< A"), tones("O1 A"));
}

TEST_F(TuneTest, AccidentalsTakeTheNeighbouringSemitone) {
  EXPECT_EQ(tones("O4 E+"), tones("O4 F"));
  EXPECT_EQ(tones("O4 F-"), tones("O4 E"));
  EXPECT_EQ(tones("O4 C#"), tones("O4 D-"));
  // Past the ends of the table: B sharp is the C above, C flat the B below.
  EXPECT_EQ(tones("O4 B+"), tones("O5 C"));
  EXPECT_EQ(tones("O4 C-"), tones("O3 B"));
}

TEST_F(TuneTest, LowerCaseAndTabsAreTheSame) {
  EXPECT_EQ(play("t120\tl8 o3 f"), play("T120L8O3F"));
}

TEST_F(TuneTest, OutOfRangeNumbersChangeNothing) {
  // L0, L65, a length of 0 or 65 after a note, P0, N84 and beyond, and a
  // run of digits longer than the player keeps.
  const auto plain = play("A B");
  EXPECT_EQ(play("L0 A B"), plain);
  EXPECT_EQ(play("L65 A B"), plain);
  EXPECT_EQ(play("A0 B65"), plain);
  EXPECT_EQ(play("A P0 B"), plain);
  EXPECT_EQ(play("L00000000000004 A B"), plain);
  EXPECT_EQ(play("A N84 B"), play("A N0 B"));
  EXPECT_EQ(play("A N99999 B"), play("A N0 B"));
}

TEST_F(TuneTest, NotesOutsideTheTablesStillSound) {
  // 'O' before a non-digit keeps the octave; octaves 8 and 9, B sharp of
  // octave 9 and C flat of octave 0 have a pitch; 'O' at the very end is
  // no note.
  const struct {
    const char* tune;
    size_t tones;
  } cases[] = {{"OXA", 1}, {"O9B+", 1}, {"O8C", 1}, {"O0C-", 1}, {"AO", 1}, {"N83", 1}, {"O", 0}};
  for (const auto& c : cases) {
    const auto got = tones(c.tune);
    EXPECT_EQ(got.size(), c.tones) << c.tune;
    for (uint32_t hz : got) EXPECT_GT(hz, 0u) << c.tune;
  }
  EXPECT_EQ(tones("OXA"), tones("O4A"));
}

}  // namespace
