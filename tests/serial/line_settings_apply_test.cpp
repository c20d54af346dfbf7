// Applying the record to the session.
#include <cstring>

#include "base/session.h"
#include "serial/serial_links.h"
#include "sound/music.h"
#include "support/settings_session.h"

namespace {

class ApplyTest : public zoka_test::SettingsSession {
 protected:
  void SetUp() override {
    SettingsSession::SetUp();
    config = default_config();
    static char answer_back_buffer[41];
    answer_back = answer_back_buffer;
    serial_links.apply_terminal_configuration = apply_terminal_settings;
  }
};

}  // namespace

TEST_F(ApplyTest, OpensTheConfiguredPortWithTheRecordsFormat) {
  config.baud_rate = 1200;
  config.parity = 2;
  config.data_bits = 7;
  config.start_terminal = 2;
  std::strcpy(config.terminal_id, "ZOKA-TEST");
  apply_configuration();
  EXPECT_TRUE(port_is_open(3));
  EXPECT_EQ(zoka_test::format_text(line.format()), "1200 7E1");
  EXPECT_EQ(line_settings.speed, 1200);
  EXPECT_EQ(line_settings.modem_type, 1);
  EXPECT_EQ(session_state.emulation, Emulation::kVideotex);
  EXPECT_STREQ(answer_back, "ZOKA-TEST");

  config.start_terminal = 9;  // out of range: teletype
  apply_configuration();
  EXPECT_EQ(session_state.emulation, Emulation::kTty);
}

TEST_F(ApplyTest, ACallInProgressKeepsItsLineButTakesTheNewFlags) {
  apply_configuration();
  line.set_dcd(true);
  pc::pump_now();
  ASSERT_TRUE(port_carrier(3));
  line.take_events();

  config.colour_display = 0;
  config.ansi_music = 0;
  config.sound_effects = 1;
  config.bell_mode = 1;
  config.baud_rate = 300;
  config.data_bits = 7;
  config.start_terminal = 0;
  config.port_number = 1;
  apply_configuration();

  EXPECT_EQ(screen_state.colour_active, 0);
  EXPECT_EQ(ansi_music_active, 0);
  EXPECT_EQ(sound_effects_active, 1);
  EXPECT_EQ(screen_state.bell_mode, 1);
  EXPECT_EQ(line_settings.port, 3);
  EXPECT_EQ(line_settings.speed, 57600);
  EXPECT_EQ(session_state.emulation, Emulation::kAnsi);
  EXPECT_TRUE(port_is_open(3));
  EXPECT_TRUE(line.take_events().empty()) << "the UART was not touched";
}

TEST_F(ApplyTest, TwentyEightLinesNeedAVgaCard) {
  struct Case {
    uint8_t detected;
    uint8_t lines_after;
    uint8_t card_after;
  } cases[] = {{1, 25, 1}, {2, 28, 2}, {0, 28, 2}};
  for (const auto& c : cases) {
    config.screen_lines = 28;
    config.video_card = 2;
    screen_state.detected_video = c.detected;
    apply_configuration();
    EXPECT_EQ(config.screen_lines, c.lines_after) << int(c.detected);
    EXPECT_EQ(config.video_card, c.card_after) << int(c.detected);
  }
}

TEST_F(ApplyTest, APortThatCannotBeOpenedEndsTheProgramWithStatusOne) {
  config.port_number = 4;  // nothing is wired to COM4: no UART answers there
  EXPECT_EXIT(apply_configuration(), ::testing::ExitedWithCode(1), "");
}
