// ALT-X in the running program: the dialog with and without mouse, the
// answer no that gives everything back, and the tidying of a yes (line,
// log, display, vectors, closing screen or farewell, end tune).
#include "core/exit_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/session.h"
#include "capture/log_file.h"
#include "core/closing_screen.h"
#include "core/hooks.h"
#include "core/status_line.h"
#include "pc/cpu.h"
#include "pc/dos_files.h"
#include "pc/video.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "support/harness.h"
#include "support/speaker_recorder.h"

namespace {

using zoka_test::Harness;
using zoka_test::HarnessOptions;

constexpr const char* kAltX = "\x1bx";

void open_dialog(Harness& h) {
  ASSERT_TRUE(h.wait_for_text("ALT-Z"));
  h.run_ms(500);
  h.type(kAltX);
  ASSERT_TRUE(h.wait_for_text("Sortir du programme"));
}

// The CP437 characters of `count` cells from (col, row).
std::string cells(const Harness& h, int col, int row, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>(h.char_at(col + i, row));
  return out;
}

bool cursor_hidden() {
  return (pc::video_state().cursor_start & 0x20) != 0;
}

// A log being recorded, with bytes still in its buffer.
std::string start_log(Harness& h) {
  const std::string path =
      std::filesystem::path(h.image_path()).parent_path().string() + "/session.log";
  log_handle = pc::dos_open(path.c_str(), pc::kDosWrite | pc::kDosCreate | pc::kDosTruncate);
  std::strcpy(log_file_name, "SESSION.LOG");
  log_state = 1;
  log_fill = 0;
  for (const char c : std::string("CONNECT 2400\r\n")) log_byte(static_cast<uint8_t>(c));
  return path;
}

TEST(ExitAnswers, KeysAndClicks) {
  struct KeyCase {
    KeyCode key;
    ExitAnswer answer;
  };
  const KeyCase keys[] = {
      {'O', ExitAnswer::kYes},   {'o', ExitAnswer::kYes},       {'Y', ExitAnswer::kYes},
      {'y', ExitAnswer::kYes},   {kKeyEnter, ExitAnswer::kYes}, {'N', ExitAnswer::kNo},
      {'n', ExitAnswer::kNo},    {kKeyEsc, ExitAnswer::kNone},  {'x', ExitAnswer::kNone},
      {1045, ExitAnswer::kNone}, {' ', ExitAnswer::kNone},
  };
  for (const KeyCase& c : keys) EXPECT_EQ(exit_answer_of_key(c.key), c.answer) << c.key;

  struct ClickCase {
    uint8_t col, row;
    ExitAnswer answer;
  };
  const ClickCase clicks[] = {
      {7, 12, ExitAnswer::kYes},   {13, 14, ExitAnswer::kYes}, {14, 13, ExitAnswer::kNone},
      {16, 13, ExitAnswer::kNone}, {17, 12, ExitAnswer::kNo},  {22, 14, ExitAnswer::kNo},
      {23, 13, ExitAnswer::kNone}, {9, 11, ExitAnswer::kNone}, {9, 15, ExitAnswer::kNone},
      {19, 10, ExitAnswer::kNone},
  };
  for (const ClickCase& c : clicks)
    EXPECT_EQ(exit_answer_of_click(c.col, c.row), c.answer) << int(c.col) << "," << int(c.row);
}

TEST(ExitDialog, AnswerNoGivesBackScreenCursorLineAndLogUntouched) {
  HarnessOptions options;
  options.carrier = true;
  Harness h(options);
  ASSERT_TRUE(h.wait_for_text("ALT-Z"));
  h.run_ms(500);
  const std::string log_path = start_log(h);
  draw_status_line();  // now with the log
  const uint16_t pending = log_fill;
  h.take_sent();
  h.line().take_events();
  const std::string before = h.dump();

  h.type(kAltX);
  ASSERT_TRUE(h.wait_for_text("Sortir du programme"));
  EXPECT_EQ(h.attr_at(6, 10), 0x70);
  EXPECT_EQ(cells(h, 10, 12, 4), "O/N:");
  EXPECT_EQ(h.attr_at(10, 12), 0x4F);
  EXPECT_EQ(h.attr_at(5, 13), 0x4F) << "box down to row 13";
  EXPECT_EQ(h.cursor_col(), 14);
  EXPECT_EQ(h.cursor_row(), 12);

  h.type("xq\x1b ");  // not answers
  h.run_ms(200);
  EXPECT_NE(h.dump(), before);

  h.type("n");
  h.run_ms(200);
  EXPECT_EQ(h.dump(), before);
  EXPECT_FALSE(cursor_hidden());
  EXPECT_FALSE(h.exited());
  EXPECT_EQ(session_state.quit_requested, 0);
  EXPECT_TRUE(port_is_open(line_settings.port));
  EXPECT_TRUE(h.line().dtr());
  EXPECT_EQ(h.take_sent(), "");
  EXPECT_TRUE(h.line().take_events().empty());
  EXPECT_EQ(log_state, 1);
  EXPECT_EQ(log_fill, pending);
  EXPECT_EQ(std::filesystem::file_size(log_path), 0u);
}

// The hot letters: 74h on a colour screen, 70h otherwise; a monochrome
// screen shows the box in 07h.
struct MouseCase {
  uint8_t colour_active;
  uint8_t hot_attr;
  uint8_t box_attr;
};

class ExitDialogWithMouse : public ::testing::TestWithParam<MouseCase> {};

TEST_P(ExitDialogWithMouse, ButtonsAndHotLetters) {
  const MouseCase c = GetParam();
  Harness h;
  ASSERT_TRUE(h.wait_for_text("ALT-Z"));
  mouse_in_use = 1;
  screen_state.colour_active = c.colour_active;
  draw_status_line();
  const std::string before = h.dump();
  open_dialog(h);
  EXPECT_EQ(cells(h, 7, 13, 7), "  OUI  ");
  EXPECT_EQ(cells(h, 17, 13, 7), "  NON  ");
  EXPECT_EQ(cells(h, 7, 12, 7), "       ");
  EXPECT_EQ(h.attr_at(7, 12), 0x70);
  EXPECT_EQ(h.attr_at(13, 14), 0x70);
  EXPECT_EQ(h.attr_at(9, 13), c.hot_attr);
  EXPECT_EQ(h.attr_at(19, 13), c.hot_attr);
  EXPECT_EQ(h.attr_at(10, 13), 0x70);
  EXPECT_EQ(h.attr_at(6, 10), 0x70) << "title";
  EXPECT_EQ(h.attr_at(5, 15), c.box_attr) << "box down to row 15";
  EXPECT_TRUE(cursor_hidden());

  h.type("N");
  h.run_ms(200);
  EXPECT_EQ(h.dump(), before);
  EXPECT_FALSE(cursor_hidden());
  mouse_in_use = 0;
}

INSTANTIATE_TEST_SUITE_P(Screens, ExitDialogWithMouse,
                         ::testing::Values(MouseCase{1, 0x74, 0x4F}, MouseCase{0, 0x70, 0x07}),
                         [](const auto& info) {
                           return std::string(info.param.colour_active ? "Colour" : "Mono");
                         });

TEST(ExitDialog, YesTidiesUpAndShowsTheClosingScreen) {
  HarnessOptions options;
  options.carrier = true;
  options.closing_block = closing_screen_block();
  options.configure = [](ConfigBlock& c) { c.screen_lines = 50; };
  Harness h(options);
  ASSERT_TRUE(h.wait_for_text("ALT-Z"));
  ASSERT_EQ(h.rows(), 50);
  h.run_ms(500);
  const std::string log_path = start_log(h);
  h.take_sent();

  h.type(kAltX);
  ASSERT_TRUE(h.wait_for_text("Sortir du programme"));
  h.type("O");
  ASSERT_TRUE(h.wait_for_exit());
  EXPECT_EQ(h.exit_status(), 0);
  EXPECT_EQ(session_state.quit_requested, 1);

  // The line: closed, but a call in progress keeps DTR and its format.
  EXPECT_FALSE(port_is_open(line_settings.port));
  EXPECT_TRUE(h.line().dtr());
  EXPECT_EQ(h.take_sent(), "");
  // The log: written out and closed.
  EXPECT_EQ(log_state, 0);
  EXPECT_EQ(log_handle, pc::kDosNoHandle);
  EXPECT_EQ(std::filesystem::file_size(log_path), 14u) << log_path;
  // The display as found: mode 3, 25 rows; the vectors given back.
  EXPECT_EQ(pc::video_state().mode, 3);
  EXPECT_EQ(h.rows(), 25);
  EXPECT_NE(pc::get_vector(kVectorKeyboard), &keyboard_hook);
  EXPECT_NE(pc::get_vector(kVectorPrintScreen), &print_screen_handler);
  // The picture, whole, and the cursor under it.
  const std::vector<uint8_t> picture = closing_screen_image();
  EXPECT_EQ(std::vector<uint8_t>(pc::video_memory(), pc::video_memory() + picture.size()), picture);
  EXPECT_EQ(h.cursor_col(), 0);
  EXPECT_EQ(h.cursor_row(), 22);
  EXPECT_FALSE(cursor_hidden());
  EXPECT_EQ(h.stdout_text(), "");
}

TEST(ExitDialog, WithoutCarrierTheLineIsHungUp) {
  Harness h;
  open_dialog(h);
  ASSERT_TRUE(h.line().dtr());
  h.type("y");
  ASSERT_TRUE(h.wait_for_exit());
  EXPECT_FALSE(h.line().dtr());
}

TEST(ExitDialog, FarewellLineWhenTheClosingScreenIsOff) {
  HarnessOptions options;
  options.closing_block = closing_screen_block();
  options.configure = [](ConfigBlock& c) { c.minitel_init_pages = 0; };
  Harness h(options);
  open_dialog(h);
  h.type("\r");
  ASSERT_TRUE(h.wait_for_exit());
  EXPECT_EQ(h.stdout_text(), "-  Zoka Version 1.31  - A bientôt ! - \n");
  EXPECT_EQ(h.screen_text().find_first_not_of(" \n"), std::string::npos) << h.screen_text();
}

TEST(ExitDialog, WithoutAPictureOnlyTheCursorMoves) {
  Harness h;  // the image's block holds no picture
  open_dialog(h);
  h.type("o");
  ASSERT_TRUE(h.wait_for_exit());
  EXPECT_EQ(h.screen_text().find_first_not_of(" \n"), std::string::npos) << h.screen_text();
  EXPECT_EQ(h.cursor_row(), 22);
  EXPECT_EQ(h.stdout_text(), "");
}

struct RowCase {
  uint8_t font;  // loaded before start-up looks at the display
  int rows;
};

class ExitRowMode : public ::testing::TestWithParam<RowCase> {};

TEST_P(ExitRowMode, TheRowCountFoundAtStartComesBack) {
  const RowCase c = GetParam();
  Harness h;  // start-up waits its first 100 ms
  pc::bios_load_rom_font(c.font);
  ASSERT_TRUE(h.wait_for_text("ALT-Z"));
  ASSERT_EQ(h.rows(), 25) << "the record asks for 25 rows";
  h.type(kAltX);
  ASSERT_TRUE(h.wait_for_text("Sortir du programme"));
  h.type("o");
  ASSERT_TRUE(h.wait_for_exit());
  EXPECT_EQ(h.rows(), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Found, ExitRowMode,
                         ::testing::Values(RowCase{0x11, 28}, RowCase{0x12, 50}),
                         [](const auto& info) { return std::to_string(info.param.rows) + "Rows"; });

// Notes what the screen showed when the first tone of the end tune began.
class FirstToneWatch : public zoka_test::SpeakerLog {
 public:
  void speaker_changed(const pc::SpeakerEvent& event) override {
    if (events.empty() && event.frequency_hz != 0)
      corner_at_first_tone = pc::video_memory()[(80 + 1) * 2];
    SpeakerLog::speaker_changed(event);
  }
  uint8_t corner_at_first_tone = 0;
};

class ExitTune : public ::testing::TestWithParam<uint8_t> {};

TEST_P(ExitTune, PlaysOverTheClosingScreenOnlyWhenEnabled) {
  const uint8_t music = GetParam();
  HarnessOptions options;
  options.closing_block = closing_screen_block();
  options.configure = [music](ConfigBlock& c) { c.start_end_music = music; };
  Harness h(options);
  open_dialog(h);
  h.run_ms(3000);  // the start tune is over
  FirstToneWatch speaker;
  h.type("o");
  ASSERT_TRUE(h.wait_for_exit());
  if (music) {
    EXPECT_EQ(speaker.tones().size(), 7u) << "F E F F+ F F A+";
    EXPECT_EQ(speaker.corner_at_first_tone, 0xC9) << "the picture is up before the tune";
  } else {
    EXPECT_TRUE(speaker.tones().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Music, ExitTune, ::testing::Values(1, 0),
                         [](const auto& info) { return std::string(info.param ? "On" : "Off"); });

}  // namespace
