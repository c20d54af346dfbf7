// ALT-P: the session's port, speed and format.
#include "core/commands_actions.h"
#include "support/settings_session.h"

using zoka_test::screen_text;

namespace {

class DialogTest : public zoka_test::SettingsSession {
 protected:
  void SetUp() override {
    SettingsSession::SetUp();
    config = default_config();
    apply_configuration();
    put_text_at(0, 7, "underneath", 0x1E);
    line.take_events();
  }

  static void press_all(const char* keys) {
    for (const char* k = keys; *k; ++k) press(static_cast<KeyCode>(*k));
  }
};

}  // namespace

TEST_F(DialogTest, ElevenPressesOfVComeBackToTheStartingSpeed) {
  press_all("VvVvVvVvVvV");
  press(kKeyEnter);
  line_parameters_dialog();
  EXPECT_EQ(line_settings.speed, 57600);
  EXPECT_EQ(zoka_test::format_text(line.format()), "57600 8N1");
  EXPECT_EQ(screen_text(0, 7, 10), "underneath");
}

TEST_F(DialogTest, EnterReopensThePortWithTheNewValuesAndLeavesTheRecord) {
  // Speed 57600 -> 115200 -> 230400 -> 75 -> 300; 8 bits -> 5 -> 6 -> 7;
  // none -> odd -> even; 1 stop bit -> 2; port 3 -> 4 -> 1 -> 2 -> 3.
  press_all("vVvVffFppaCCCC");
  press('x');  // not a choice: nothing happens
  press(kKeyEnter);
  line_parameters_dialog();
  EXPECT_EQ(line_settings.speed, 300);
  EXPECT_EQ(line_settings.data_bits, 7);
  EXPECT_EQ(line_settings.parity, 2);
  EXPECT_EQ(line_settings.stop_bits, 2);
  EXPECT_EQ(line_settings.port, 3);
  EXPECT_EQ(zoka_test::format_text(line.format()), "300 7E2");
  EXPECT_EQ(config.baud_rate + 0, 57600);  // a packed field is read by value
  EXPECT_EQ(config.data_bits, 8);
  EXPECT_FALSE(config_dirty);
}

TEST_F(DialogTest, EscapeAfterChangesLeavesThePortAlone) {
  press_all("VFPA");
  press(kKeyEsc);
  line_parameters_dialog();
  EXPECT_EQ(line_settings.speed, 57600);
  EXPECT_EQ(line_settings.data_bits, 8);
  EXPECT_TRUE(line.take_events().empty());
  EXPECT_EQ(screen_text(0, 7, 10), "underneath");
  EXPECT_FALSE(screen_state.screen_saved);
}

TEST_F(DialogTest, TheDialogShowsTheWorkingValues) {
  line_settings.speed = 12345;  // not in the table: the choice starts at 75
  press_all("Cpp");
  // The screen is read while the dialog waits for its next key.
  std::string shown_port, shown_speed, shown_parity, title;
  host.at(1000000, [&] {
    title = screen_text(41, 6, 29);
    shown_port = screen_text(51, 8, 4);
    shown_speed = screen_text(51, 9, 5);
    shown_parity = screen_text(51, 11, 13);
    press(kKeyEsc);
  });
  line_parameters_dialog();
  EXPECT_EQ(title, " PARAMETRES DE COMMUNICATION ");
  EXPECT_EQ(shown_port, "Com4");
  EXPECT_EQ(shown_speed, "75   ");
  EXPECT_EQ(shown_parity, "Even( Paire) ");
}

// The speed after each V from 57600, as shown (six cells: the two fastest
// need them, and a shorter one after them leaves no digit behind) and as
// the port then runs.
TEST_F(DialogTest, TheFastSpeedsFollow57600AndAreShownWhole) {
  const struct {
    int presses;
    const char* shown;
    uint32_t speed;
    const char* on_the_line;
  } cases[] = {{1, "115200", 115200, "115200 8N1"},
               {2, "230400", 230400, "230400 8N1"},
               {3, "75    ", 75, "75 8N1"}};
  for (const auto& c : cases) {
    line_settings.speed = 57600;
    for (int i = 0; i < c.presses; ++i) press('v');
    std::string shown;
    host.at(host.now_us() + 1000000, [&] {
      shown = screen_text(51, 9, 6);
      press(kKeyEnter);
    });
    line_parameters_dialog();
    EXPECT_EQ(shown, c.shown) << c.presses;
    EXPECT_EQ(line_settings.speed, c.speed);
    EXPECT_EQ(zoka_test::format_text(line.format()), c.on_the_line);
  }
}
