// The configuration screens driven by typed keys: what each key does to
// the record, the wraps at both ends, the tidying of folders, and the
// editors that write the record back when they close.
#include <cstring>
#include <string>
#include <vector>

#include "config/config_screen.h"
#include "config/directory_editor.h"
#include "config/mouse_command_editor.h"
#include "config/pulse_settings.h"
#include "config/speed_field.h"
#include "config_files.h"
#include "sound/music.h"

using zoka_test::screen_text;

class ConfigEditorsTest : public ConfigFileTest {
 protected:
  void SetUp() override {
    ConfigFileTest::SetUp();
    config = default_config();
    config_dirty = false;
  }
  static void type_text(const char* text) {
    for (const char* p = text; *p; ++p) press(static_cast<uint8_t>(*p));
  }
  void press_keys(const std::vector<KeyCode>& keys) {
    for (KeyCode key : keys) press(key);
  }
  // The main editor as ALT-S runs it, over a saved screen.
  void run_main_editor(const std::vector<KeyCode>& keys) {
    press_keys(keys);
    save_screen();
    show_config_screen();
    show_config_values();
    edit_config();
    restore_screen();
  }
};

TEST_F(ConfigEditorsTest, MainScreenCyclesWrapAndMovesWrapAtBothEnds) {
  struct Case {
    const char* name;
    void (*before)();
    std::vector<KeyCode> keys;
    bool (*check)();
  } cases[] = {
      {"port 4 gives 1",
       [] { config.port_number = 4; },
       {' ', kKeyEsc},
       [] { return config.port_number == 1; }},
      {"bits 8 give 5",
       [] { config.data_bits = 8; },
       {kKeyDown, kKeyDown, kKeyDown, ' ', kKeyEsc},
       [] { return config.data_bits == 5; }},
      {"stop 2 gives 1",
       [] { config.stop_bits = 2; },
       {kKeyEnter, kKeyEnter, kKeyEnter, kKeyEnter, ' ', kKeyEsc},
       [] { return config.stop_bits == 1; }},
      {"57600 gives 115200",
       [] { config.baud_rate = 57600; },
       {kKeyDown, ' ', kKeyEsc},
       [] { return speed_of_field(config.baud_rate) == 115200; }},
      {"57600 then twice gives 230400",
       [] { config.baud_rate = 57600; },
       {kKeyDown, ' ', ' ', kKeyEsc},
       [] { return speed_of_field(config.baud_rate) == 230400; }},
      {"230400 gives 75",
       [] { config.baud_rate = speed_field(230400); },
       {kKeyDown, ' ', kKeyEsc},
       [] { return config.baud_rate == 75; }},
      {"an unknown speed gives 75",
       [] { config.baud_rate = 1234; },
       {kKeyDown, ' ', kKeyEsc},
       [] { return config.baud_rate == 75; }},
      {"9600 then twice",
       [] { config.baud_rate = 9600; },
       {kKeyDown, ' ', ' ', kKeyEsc},
       [] { return config.baud_rate == 38400; }},
      {"an unknown row count stays",
       [] { config.screen_lines = 30; },
       {kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, ' ', kKeyEsc},
       [] { return config.screen_lines == 30 && config_dirty; }},
      {"rows 25 28 50 25",
       [] { config.screen_lines = 25; },
       {kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, ' ', ' ', ' ', kKeyEsc},
       [] { return config.screen_lines == 25; }},
      {"up on row 3 reaches row 22, down comes back to row 3",
       [] { config.port_number = 1; },
       {kKeyUp, kKeyDown, ' ', kKeyEsc},
       [] { return config.port_number == 2; }},
      {"modem type wraps",
       [] { config.modem_type = 3; },
       {kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, ' ', kKeyEsc},
       [] { return config.modem_type == 0; }},
  };
  for (const Case& c : cases) {
    config = default_config();
    config_dirty = false;
    c.before();
    run_main_editor(c.keys);
    EXPECT_TRUE(c.check()) << c.name;
  }
}

TEST_F(ConfigEditorsTest, FoldersAreTidiedAndLeavingAnEditKeepsTheOldText) {
  const std::vector<KeyCode> to_download(7, kKeyDown);
  struct Case {
    const char* typed;
    KeyCode leave;
    const char* stored;
  } cases[] = {
      {" c:\\tmp ", kKeyEnter, "C:\\TMP\\"}, {"A:", kKeyEnter, "A:"},
      {"d:\\in\\", kKeyEnter, "D:\\IN\\"},   {"   ", kKeyEnter, ""},
      {"c:\\other", kKeyDown, "C:\\OLD\\"},  {"c:\\other", kKeyUp, "C:\\OLD\\"},
  };
  for (const Case& c : cases) {
    std::strcpy(config.download_dir, "");
    press_keys(to_download);
    type_text(c.typed);
    press_keys({c.leave});
    if (c.leave != kKeyEnter) std::strcpy(config.download_dir, "C:\\OLD\\");
    press(kKeyEsc);
    // ESC on whatever field the move reached ends the editor.
    save_screen();
    show_config_screen();
    show_config_values();
    edit_config();
    restore_screen();
    EXPECT_STREQ(config.download_dir, c.stored) << c.typed;
  }
  // Other texts are trimmed only.
  std::strcpy(config.modem_init, "");
  std::vector<KeyCode> keys(9, kKeyDown);
  press_keys(keys);
  type_text("  atz  ");
  run_main_editor({kKeyEnter, kKeyEsc});
  EXPECT_STREQ(config.modem_init, "atz");
  EXPECT_TRUE(config_dirty);
}

TEST_F(ConfigEditorsTest, ScreenShowsLabelsValuesAndHint) {
  config.parity = 2;
  config.start_terminal = 0;
  press(kKeyEsc);
  save_screen();
  show_config_screen();
  show_config_values();
  edit_config();
  EXPECT_EQ(screen_text(10, 1, 30), "     Configuration de Zoka    ");
  EXPECT_EQ(screen_text(5, 5, 21), "Parite              :");
  EXPECT_EQ(screen_text(26, 5, 5), "Paire");
  EXPECT_EQ(screen_text(26, 8, 8), "T\x82l\x82type");
  EXPECT_EQ(read_attr_at(26, 5), 0x17);
  restore_screen();
}

TEST_F(ConfigEditorsTest, PreferencesChangeTheirValuesAndTheRunningSwitches) {
  const std::vector<KeyCode> to_preferences = {kKeyUp, kKeyEnter};
  struct Case {
    const char* name;
    void (*before)();
    std::vector<KeyCode> keys;
    bool (*check)();
  } cases[] = {
      {"'+' at 255 gives 0",
       [] { config.connect_wait = 255; },
       {kKeyUp, kKeyUp, kKeyUp, '+', kKeyEsc},
       [] { return config.connect_wait == 0; }},
      {"'-' at 0 gives 255",
       [] { config.redial_pause = 0; },
       {kKeyUp, kKeyUp, '-', kKeyEsc},
       [] { return config.redial_pause == 255; }},
      {"'F' on 0x70 gives 0x00, then 0x10",
       [] { config.terminal_attr = 0x70; },
       {kKeyUp, 'F', kKeyEsc},
       [] { return config.terminal_attr == 0x00; }},
      {"two 'f' from 0x70",
       [] { config.terminal_attr = 0x70; },
       {kKeyUp, 'f', 'f', kKeyEsc},
       [] { return config.terminal_attr == 0x10; }},
      {"'T' keeps the background and blink",
       [] { config.terminal_attr = 0x9F; },
       {kKeyUp, 't', kKeyEsc},
       [] { return config.terminal_attr == 0x90; }},
      {"sound effects off, and the switch follows",
       [] {
         config.sound_effects = 1;
         sound_effects_active = 1;
       },
       {' ', kKeyEsc},
       [] { return config.sound_effects == 0 && sound_effects_active == 0; }},
      {"flow control cycles",
       [] { config.flow_control = 2; },
       {kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, ' ',
        kKeyEsc},
       [] { return config.flow_control == 0; }},
      {"colours on a monochrome display stay off",
       [] {
         config.colour_display = 0;
         screen_state.mono_display = 1;
       },
       {kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, ' ', kKeyEsc},
       [] { return config.colour_display == 1 && screen_state.colour_active == 0; }},
  };
  for (const Case& c : cases) {
    config = default_config();
    screen_state.mono_display = 0;
    c.before();
    press_keys(to_preferences);
    run_main_editor(c.keys);
    EXPECT_TRUE(c.check()) << c.name;
  }
}

TEST_F(ConfigEditorsTest, PreferencesHintsAndTheColourSample) {
  config.terminal_attr = 0x1E;
  config.connect_wait = 255;
  // Stop on the colour sample, look, then leave.
  press_keys({kKeyUp, kKeyEnter, kKeyUp, '+'});
  press_keys({kKeyEsc});
  save_screen();
  show_config_screen();
  edit_config();
  EXPECT_EQ(screen_text(5, 16, 49), "T change la couleur du Texte, F celle du Fond.   ");
  EXPECT_EQ(screen_text(28, 14, 21),
            " Couleurs par d\x82"
            "faut ");
  EXPECT_EQ(read_attr_at(30, 14), 0x1E);
  EXPECT_EQ(screen_text(27, 12, 5), " 255 ");
  restore_screen();

  // A count that shrinks leaves no old digit behind.
  config.connect_wait = 255;
  press_keys({kKeyUp, kKeyEnter, kKeyUp, kKeyUp, kKeyUp, '+', kKeyDown, kKeyDown, kKeyEsc});
  save_screen();
  show_config_screen();
  edit_config();
  EXPECT_EQ(screen_text(27, 12, 5), " 0   ");
  EXPECT_EQ(screen_text(5, 16, 49), "T change la couleur du Texte, F celle du Fond.   ");
  restore_screen();
}

TEST_F(ConfigEditorsTest, PortPanelIrqAndHexadecimalAddresses) {
  config.com_ports[0].irq = 4;
  config.com_ports[1].irq = 3;
  config.com_ports[2].io_base = 0x3E8;
  config.com_ports[3].io_base = 0x100;
  // To the panel; COM1 address kept, IRQ 4 -> 3; COM2 IRQ 3 -> 4; COM3 address
  // not hexadecimal: kept; COM4 address typed as 2e8.
  press_keys({kKeyUp, kKeyUp, kKeyEnter});
  press_keys({kKeyEnter, ' ', kKeyDown});
  press_keys({kKeyEnter, ' ', kKeyEnter});
  for (int i = 0; i < 3; ++i) press(8);
  type_text("xyz");
  press_keys({kKeyEnter, kKeyEnter});
  for (int i = 0; i < 3; ++i) press(8);
  type_text("2e8");
  press_keys({kKeyEnter, kKeyEsc});
  save_screen();
  show_config_screen();
  edit_config();
  EXPECT_EQ(config.com_ports[0].irq, 3);
  EXPECT_EQ(config.com_ports[1].irq, 4);
  EXPECT_EQ(+config.com_ports[2].io_base, 0x3E8);
  EXPECT_EQ(+config.com_ports[3].io_base, 0x2E8);
  EXPECT_EQ(screen_text(16, 11, 3), "2E8");
  EXPECT_EQ(screen_text(9, 6, 20), " Port  Adresse  IRQ ");
  restore_screen();
}

TEST_F(ConfigEditorsTest, PulseTimingsWrapAtTheirBoundsAndAreWrittenBack) {
  ASSERT_TRUE(load_config().ok);
  struct Case {
    KeyCode key;
    uint16_t ConfigBlock::*field;
    int16_t before, after;
    uint8_t col;
    const char* shown;
  } cases[] = {
      {kKeyF1 + 3, &ConfigBlock::pulse_make_ms, 99, 1, 18, "1 ms"},
      {kKeyF1 + 2, &ConfigBlock::pulse_make_ms, 1, 99, 18, "99 ms"},
      {kKeyF1 + 2, &ConfigBlock::pulse_make_ms, 5, 99, 18, "99 ms"},
      {kKeyF1 + 7, &ConfigBlock::pulse_digit_gap_ms, 3000, 500, 45, "500 ms"},
      {kKeyF1 + 6, &ConfigBlock::pulse_digit_gap_ms, 200, 2000, 45, "2000 ms"},
      {kKeyF1 + 5, &ConfigBlock::pulse_break_ms, 199, 200, 25, "200 ms"},
      {kKeyF1 + 5, &ConfigBlock::pulse_break_ms, 200, 10, 25, "10 ms"},
      {kKeyF1 + 4, &ConfigBlock::pulse_break_ms, 10, 100, 25, "100 ms"},
      {kKeyF1, &ConfigBlock::pulse_tone_wait_ms, 0, -100, 6, "-100 ms"},
      {kKeyF1 + 1, &ConfigBlock::pulse_tone_wait_ms, 32700, -32736, 6, "-32736 ms"},
  };
  for (const Case& c : cases) {
    config.*c.field = static_cast<uint16_t>(c.before);
    press_keys({c.key, 'x', kKeyEsc});
    edit_pulse_settings();
    EXPECT_EQ(static_cast<int16_t>(config.*c.field), c.after) << c.shown;
    EXPECT_EQ(screen_text(c.col, 7, static_cast<int>(std::strlen(c.shown))), c.shown);
  }
  EXPECT_EQ(screen_text(2, 0, 11), " Zoka 1.31 ");
  EXPECT_FALSE(config_dirty) << "written back";
  const ConfigBlock saved = config;
  config = ConfigBlock{};
  ASSERT_TRUE(load_config().ok);
  EXPECT_EQ(static_cast<int16_t>(config.pulse_tone_wait_ms), -32736);
  EXPECT_EQ(std::memcmp(&config, &saved, sizeof config), 0);
}

TEST_F(ConfigEditorsTest, DirectoryEditorFieldsAndWraps) {
  ASSERT_TRUE(load_config().ok);
  DirectoryEntry& first = config.directory[0];
  DirectoryEntry& last = config.directory[15];
  first.baud_rate = speed_field(230400);
  first.parity = 2;
  last.baud_rate = 4321;
  first.v23_mode = 0;
  // Line 1: name kept as typed with its spaces, ENTER on to the number,
  // number, speed SPACE, parity SPACE, bits, stop, V23 SPACE, terminal,
  // EnqId typed; ENTER there goes back to the name of the same line.
  for (int i = 0; i < 15; ++i) press(8);
  type_text(" Ab c");
  press(kKeyEnter);
  for (int i = 0; i < 15; ++i) press(8);
  type_text("3615");
  press_keys(
      {kKeyEnter, ' ', kKeyEnter, ' ', kKeyEnter, kKeyEnter, kKeyEnter, ' ', kKeyEnter, kKeyEnter});
  for (int i = 0; i < 10; ++i) press(8);
  type_text("ID1");
  press(kKeyEnter);
  // Back on the name of line 1: type, then Up: the edit is dropped and the
  // cursor goes to line 16, whose unknown speed gives 75.
  type_text("zz");
  press_keys({kKeyUp, kKeyEnter, kKeyEnter, ' ', kKeyDown, kKeyEsc});
  edit_directory();
  EXPECT_STREQ(first.name, " Ab c");
  EXPECT_STREQ(first.number, "3615");
  EXPECT_EQ(+first.baud_rate, 75);
  EXPECT_EQ(first.parity, 0);
  EXPECT_EQ(first.v23_mode, 1);
  EXPECT_STREQ(first.enq_id, "ID1");
  EXPECT_EQ(+last.baud_rate, 75);
  EXPECT_EQ(screen_text(6, 4, 5), " Ab c");
  EXPECT_EQ(screen_text(47, 4, 1), "N");
  EXPECT_EQ(screen_text(59, 4, 3), "oui");
  EXPECT_EQ(screen_text(3, 19, 3), "16:");
  EXPECT_FALSE(config_dirty) << "written back";
}

TEST_F(ConfigEditorsTest, MouseCommandLabelsArePaddedOrFreed) {
  ASSERT_TRUE(load_config().ok);
  MouseCommand& first = config.mouse_commands[kBuiltInMouseCommands];
  MouseCommand& second = config.mouse_commands[kBuiltInMouseCommands + 1];
  std::strcpy(first.text, "old");
  for (int i = 0; i < 8; ++i) press(8);
  type_text("ab");
  press(kKeyEnter);
  for (int i = 0; i < 65; ++i) press(8);
  type_text("hello^M");
  press(kKeyEnter);
  // Second line: label emptied; then its text edited and left with Down.
  for (int i = 0; i < 8; ++i) press(8);
  press(kKeyEnter);
  type_text("lost");
  press_keys({kKeyDown, kKeyEsc});
  const std::string text_before = second.text;
  edit_mouse_commands();
  EXPECT_STREQ(first.label, "ab      ");
  EXPECT_STREQ(first.text, "hello^M");
  EXPECT_EQ(std::string(second.label), std::string(8, kFreeMouseSlotChar));
  EXPECT_EQ(second.text, text_before);
  EXPECT_FALSE(config_dirty) << "written back";
}
