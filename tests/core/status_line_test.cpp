// The status line on the bottom row, checked cell by cell.
#include "core/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "capture/log_file.h"
#include "pc/cp437.h"
#include "pc/host_window.h"
#include "pc/video.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/modem_control.h"
#include "sound/music.h"
#include "term/terminal.h"
#include "term/videotex_page.h"

namespace {

// Each test sets the program's global state, calls draw_status_line, then reads characters and
// attributes back from the 80-column text screen. SetUp puts the globals it lists back to a known
// start, so a flag set by one test doesn't leak into the next.
class StatusLine : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::bios_set_video_mode(3);
    detect_video();
    clear_screen(0x07);
    // Filled by position: port, speed, parity, data bits, stop bits, modem type, V23 flag. This
    // one reads as "Com2 2400 N 8 1" on the line, so a change in the member order would shift the
    // values.
    line_settings = LineSettings{2, 2400, 0, 8, 1, 1, 0};
    set_terminal_mode(1);
    local_echo = 0;
    cr_adds_lf = 0;
    doorway_mode = 0;
    log_state = 0;
    status_hidden = 0;
    v23_inverted = 0;
    videotex_page_mode = 0;
    sound_effects_active = 0;
  }

  static std::string cells(int col, int row, int count) {
    std::string text;
    // One byte a cell in code page 437, which is why expected texts with a frame character carry
    // the _cp437 suffix: in UTF-8 the bar would take several bytes and shift the columns.
    for (int c = col; c < col + count; ++c) text += static_cast<char>(read_char_at(c, row));
    return text;
  }

  std::string bottom_row() {
    std::string row;
    for (uint8_t col = 0; col <= 79; ++col) row += static_cast<char>(read_char_at(col, 24));
    return row;
  }

  // 80 spaces with `text` laid at `col`, later pieces over earlier ones.
  static void lay(std::string& row, int col, const char* text) {
    // Writes in place and never grows the row, so col plus the text length must stay within 80.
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
  // Fifteen cells, 60 to 74, which end just before the version at 75.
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
  // Twelve cells, 38 to 49, so its closing bar stands right beside the opening bar of the V23
  // field at 50.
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
  // cr_adds_lf is still 0 from SetUp, so its field stays blank up to the modem text at 49.
  EXPECT_EQ(row.substr(38, 11), std::string(11, ' '));
  // The Minitel-modem text overwrites the V23 one.
  EXPECT_EQ(row.substr(49, 10), "│ Mdm Mntl"_cp437);
  // Doorway mode changes the help text as well as the emulation name, in the same 15 cells.
  EXPECT_EQ(row.substr(60, 15), "│ ZOKA: ALT= │ "_cp437);
}

// Six digits keep every digit, on the bottom row and in the Videotex panel.
TEST_F(StatusLine, TheFastSpeedsShowWhole) {
  const struct {
    uint32_t speed;
    uint8_t parity;
    const char* bottom;  // from column 1
    const char* panel;   // from column 61, row 19
  } cases[] = {
      {57600, 0, "Com2 57600N 8 1\xB3", " Com2 57600N 8 1 "},
      {115200, 2, "Com2 115200E8 1\xB3", " Com2 115200E8 1 "},
      {230400, 0, "Com2 230400N8 1\xB3", " Com2 230400N8 1 "},
  };
  for (const auto& c : cases) {
    line_settings.speed = c.speed;
    line_settings.parity = c.parity;
    set_terminal_mode(1);
    draw_status_line();
    EXPECT_EQ(bottom_row().substr(1, 16), c.bottom);
    set_terminal_mode(2);
    clear_screen(0x07);
    draw_status_line();
    EXPECT_EQ(cells(61, 19, 17), c.panel);
  }
}

TEST_F(StatusLine, InvertedMinitelModemSaysSo) {
  line_settings.modem_type = 3;
  // v23_active stays 0 here: modem type 3 and the inverted flag are enough for this text.
  v23_inverted = 1;
  draw_status_line();
  EXPECT_EQ(bottom_row().substr(49, 10), "│ Mdm Inv."_cp437);
}

TEST_F(StatusLine, MonochromeOrColourOffIsHighlighted) {
  // The video mode is still 3; the flag alone turns 47h into 70h, dark on light.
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

// The Videotex panel: X = 58 (the page's right column), B = 24.
TEST_F(StatusLine, VideotexPanelCellByCell) {
  set_terminal_mode(2);
  // Gives the cells around the panel a known attribute, 07h, for the border checks below.
  clear_screen(0x07);
  local_echo = 1;
  log_state = 2;
  videotex_page_mode = 1;
  line_settings = LineSettings{2, 1200, 2, 7, 1, 3, 1};
  status_hidden = 1;  // the panel is drawn all the same
  draw_status_line();

  // Each text is 17 cells wide, for columns 61 to 77 (X + 3 to X + 19) and rows 18 to 23 (B - 6 to
  // B - 1).
  const char* expected[6] = {
      "       1.31      ",  //
      " Com2 1200 E 7 1 ",  //
      "    Echo Local   ",  //
      "  Log en Pause   ",  //
      "   Mode Page     ",  //
      " Modem Minitel   ",  // written over "  Mode V23 "
  };
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(cells(61, 18 + i, 17), expected[i]) << "row " << 18 + i;
    for (int col = 61; col <= 77; ++col) EXPECT_EQ(read_attr_at(col, 18 + i), 0x30);
  }
  // Nothing around the panel is touched, and the bottom row stays as it was.
  EXPECT_EQ(read_attr_at(60, 20), 0x07);
  EXPECT_EQ(read_attr_at(78, 20), 0x07);
  EXPECT_EQ(read_attr_at(61, 17), 0x07);
  EXPECT_EQ(bottom_row(), std::string(80, ' '));
}

TEST_F(StatusLine, VideotexPanelOtherStates) {
  set_terminal_mode(2);
  clear_screen(0x07);
  line_settings.v23_active = 1;
  draw_status_line();
  EXPECT_EQ(cells(62, 20, 15), " Pas Echo Local");
  EXPECT_EQ(cells(62, 21, 13), std::string(13, ' '));  // log closed
  EXPECT_EQ(cells(62, 22, 13), " Mode Rouleau");
  EXPECT_EQ(cells(62, 23, 11), "  Mode V23 ");
  line_settings.modem_type = 3;
  v23_inverted = 1;
  log_state = 1;
  // Drawn over the first panel without clearing, so each new text must cover the old one: "Minitel
  // Inv." has 12 cells against 11 for "  Mode V23 ".
  draw_status_line();
  EXPECT_EQ(cells(62, 21, 13), " Log  Ouvert ");
  EXPECT_EQ(cells(62, 23, 12), "Minitel Inv.");
}

TEST_F(StatusLine, ToggleGivesTheLastRowToTheTerminalAndBack) {
  set_terminal_mode(0);
  draw_status_line();
  goto_xy(7, 23);
  toggle_status_line();
  EXPECT_EQ(status_hidden, 1);
  EXPECT_EQ(screen_state.bottom_row, 24);
  EXPECT_EQ(bottom_row(), std::string(80, ' '));
  // Blank text alone would not show that the bar's colour went too.
  EXPECT_EQ(read_attr_at(40, 24), 0x07);

  // Row 24 is valid only while the line is hidden; showing it again must move the cursor up to 23
  // and keep column 7.
  goto_xy(7, 24);
  toggle_status_line();
  EXPECT_EQ(status_hidden, 0);
  EXPECT_EQ(screen_state.bottom_row, 23);
  EXPECT_EQ(screen_state.cursor_col, 7);
  EXPECT_EQ(screen_state.cursor_row, 23);
  EXPECT_EQ(bottom_row().substr(1, 4), "Com2");
}

// In an 80x24 window the status line is folded away under the terminal's
// 24 rows: ALT-F shows it over their last row and folds it away again,
// the terminal keeping its rows; the server is told the rows it has.
TEST_F(StatusLine, InAWindowOneRowShortTheToggleShowsTheFoldedLine) {
  install_short_window_rules();
  set_terminal_mode(0);
  draw_status_line();
  pc::set_host_window_rows(24);
  EXPECT_EQ(pc::short_window_row(), pc::ShortWindowRow::kLast);
  EXPECT_EQ(pc::server_rows(), 24);

  toggle_status_line();
  EXPECT_EQ(status_hidden, 0);
  EXPECT_EQ(screen_state.bottom_row, 23);
  EXPECT_EQ(bottom_row().substr(1, 4), "Com2");
  EXPECT_EQ(pc::short_window_row(), pc::ShortWindowRow::kNextToLast);
  EXPECT_EQ(pc::server_rows(), 24);
  // A window open takes the rows it needs, then the choice comes back.
  save_screen();
  EXPECT_EQ(pc::short_window_row(), pc::ShortWindowRow::kEmptier);
  restore_screen();
  EXPECT_EQ(pc::short_window_row(), pc::ShortWindowRow::kNextToLast);
  toggle_status_line();
  EXPECT_EQ(pc::short_window_row(), pc::ShortWindowRow::kLast);

  // The Videotex page keeps its rows: its service row gives way.
  set_terminal_mode(2);
  EXPECT_EQ(pc::short_window_row(), pc::ShortWindowRow::kFirst);
  EXPECT_EQ(pc::server_rows(), 25);
  set_terminal_mode(0);

  // A tall window again: ALT-F hides the line, the server gets 25 rows.
  pc::set_host_window_rows(25);
  toggle_status_line();
  EXPECT_EQ(status_hidden, 1);
  EXPECT_EQ(pc::server_rows(), 25);
  pc::set_host_window_rows(0);
}

}  // namespace
