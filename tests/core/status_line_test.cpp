// The status line on the bottom row, checked cell by cell.
#include "core/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "capture/log_file.h"
#include "pc/cp437.h"
#include "pc/video.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "term/terminal.h"

namespace {

class StatusLine : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::bios_set_video_mode(3);
    detect_video();
    clear_screen(0x07);
    line_settings = LineSettings{2, 2400, 0, 8, 1, 1, 0};
    set_terminal_mode(1);
    local_echo = 0;
    cr_adds_lf = 0;
    doorway_mode = 0;
    log_state = 0;
    status_hidden = 0;
  }

  std::string bottom_row() {
    std::string row;
    for (uint8_t col = 0; col <= 79; ++col) row += static_cast<char>(read_char_at(col, 24));
    return row;
  }

  // 80 spaces with `text` laid at `col`, later pieces over earlier ones.
  static void lay(std::string& row, int col, const char* text) {
    for (int i = 0; text[i]; ++i) row[col + i] = text[i];
  }
};

TEST_F(StatusLine, FullLineReadsFieldByField) {
  log_state = 1;
  cr_adds_lf = 1;
  line_settings.v23_active = 1;
  draw_status_line();

  std::string expected(80, ' ');
  lay(expected, 75, "1.31");
  lay(expected, 60, "│ Aide:ALT-Z │ "_cp437);
  lay(expected, 1, "Com2");
  lay(expected, 6, "2400");
  lay(expected, 11, "N");
  lay(expected, 13, "8");
  lay(expected, 15, "1");
  lay(expected, 16, "│"_cp437);
  lay(expected, 18, "ANSI");
  lay(expected, 23, "│"_cp437);
  lay(expected, 25, "FDX │"_cp437);
  lay(expected, 31, " LOG │"_cp437);
  lay(expected, 38, "CR-->CR+LF │"_cp437);
  lay(expected, 50, "│ Mode V23"_cp437);
  EXPECT_EQ(bottom_row(), expected);
  for (uint8_t col = 0; col <= 79; ++col) EXPECT_EQ(read_attr_at(col, 24), 0x47) << int(col);
}

TEST_F(StatusLine, StatesChangeTheirFields) {
  local_echo = 1;
  log_state = 2;
  doorway_mode = 1;
  line_settings.parity = 2;
  line_settings.data_bits = 7;
  line_settings.modem_type = 3;
  line_settings.v23_active = 1;
  draw_status_line();
  const std::string row = bottom_row();
  EXPECT_EQ(row.substr(11, 1), "E");
  EXPECT_EQ(row.substr(13, 1), "7");
  EXPECT_EQ(row.substr(18, 4), "DWAY");
  EXPECT_EQ(row.substr(25, 5), "HDX │"_cp437);
  EXPECT_EQ(row.substr(31, 6), "Pause│"_cp437);
  EXPECT_EQ(row.substr(38, 11), std::string(11, ' '));
  // The Minitel-modem text overwrites the V23 one.
  EXPECT_EQ(row.substr(49, 10), "│ Mdm Mntl"_cp437);
  EXPECT_EQ(row.substr(60, 15), "│ ZOKA: ALT= │ "_cp437);
}

TEST_F(StatusLine, MonochromeOrColourOffIsHighlighted) {
  screen_state.colour_active = 0;
  draw_status_line();
  EXPECT_EQ(read_attr_at(0, 24), 0x70);
  EXPECT_EQ(read_attr_at(79, 24), 0x70);
}

TEST_F(StatusLine, HiddenDrawsNothing) {
  status_hidden = 1;
  set_terminal_mode(0);
  draw_status_line();
  EXPECT_EQ(bottom_row(), std::string(80, ' '));
  EXPECT_EQ(read_attr_at(0, 24), 0x07);
}

}  // namespace
