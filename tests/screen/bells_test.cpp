// The visual bell and the beeps, timed on the simulated clock.
#include <utility>
#include <vector>

#include "key_script.h"
#include "screen_fixture.h"
#include "sound/music.h"

namespace {

// What the speaker sounded, as (ms since the start, Hz) steps; changes at
// the same instant count as their last value.
std::vector<std::pair<uint64_t, uint32_t>> tones(const SpeakerRecorder& recorder,
                                                 uint64_t start_us) {
  std::vector<std::pair<uint64_t, uint32_t>> steps;
  for (const pc::SpeakerEvent& e : recorder.events) {
    const uint64_t ms = (e.time_us - start_us) / 1000;
    if (!steps.empty() && steps.back().first == ms)
      steps.back().second = e.frequency_hz;
    else
      steps.emplace_back(ms, e.frequency_hz);
  }
  return steps;
}

void expect_tones(const std::vector<std::pair<uint64_t, uint32_t>>& got,
                  const std::vector<std::pair<uint64_t, uint32_t>>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].first, want[i].first) << "step " << i;
    EXPECT_NEAR(got[i].second, want[i].second, 2.0) << "step " << i;
  }
}

}  // namespace

class BellsTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    host.on_pump([this] {
      const bool flashed = read_attr_at(0, 0) != 0x07;
      if (flashed && !flashed_before) ++flashes;
      flashed_before = flashed;
      if (read_attr_at(0, 24) != 0x07) status_row_touched = true;
      if (read_attr_at(0, 23) == 0x77) ++rows_flashed_to_bottom;
      return false;
    });
  }

  zoka_test::SimHost host;
  SpeakerRecorder speaker;
  int flashes = 0;
  bool flashed_before = false;
  bool status_row_touched = false;
  int rows_flashed_to_bottom = 0;
};

TEST_F(BellsTest, FlashScreenTogglesThreeTimes) {
  flash_screen();
  EXPECT_EQ(flashes, 3);
  EXPECT_EQ(rows_flashed_to_bottom, 3);
  EXPECT_FALSE(status_row_touched);
  EXPECT_EQ(host.now_us(), 450'000u);
  EXPECT_EQ(read_attr_at(0, 0), 0x07);
  EXPECT_TRUE(speaker.events.empty());
}

TEST_F(BellsTest, FlashBellReplacesEveryBeepWithOneFlash) {
  screen_state.bell_mode = 1;
  alarm_beep(5);
  EXPECT_EQ(flashes, 3);
  error_beep();
  EXPECT_EQ(flashes, 6);
  EXPECT_TRUE(speaker.events.empty());
}

TEST_F(BellsTest, AlarmBeepsWithSilenceBetweenButNotAfter) {
  alarm_beep(3);
  expect_tones(tones(speaker, 0),
               {{0, 1360}, {500, 0}, {600, 1360}, {1100, 0}, {1200, 1360}, {1700, 0}});
  EXPECT_EQ(host.now_us(), 1'700'000u);
  EXPECT_EQ(flashes, 0);
}

TEST_F(BellsTest, ErrorBeepPlaysThreeNotes) {
  error_beep();
  expect_tones(tones(speaker, 0), {{0, 440}, {80, 330}, {140, 440}, {220, 0}});
}

TEST_F(BellsTest, BellsIgnoreTheSoundEffectsSwitch) {
  sound_effects_active = 0;
  alarm_beep(1);
  expect_tones(tones(speaker, 0), {{0, 1360}, {500, 0}});
}
