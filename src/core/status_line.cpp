// The status line: the bottom row in TTY, ANSI and QNX, the panel beside
// the Videotex page in Videotex, ALT-F, which gives the last row to the
// terminal or takes it back, and the row that gives way in a host window
// one row short.
#include "core/status_line.h"

#include <cstdio>
#include <cstring>

#include "base/session.h"
#include "base/version.h"
#include "capture/log_file.h"
#include "pc/cp437.h"
#include "pc/host_window.h"
#include "screen/mouse_hooks.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"
#include "sound/music.h"
#include "term/terminal.h"
#include "term/videotex_page.h"

uint8_t& status_hidden = screen_state.status_hidden;
bool status_shows_call_again = false;

namespace {

constexpr uint8_t kModemMinitel = 3;
constexpr uint8_t kFreedRowAttr = 0x07;

// Pieces shared by the two layouts. Where each part of the line format
// goes:
struct LineFormatColumns {
  uint8_t port;
  uint8_t speed;
  uint8_t parity;
  uint8_t data_bits;
  uint8_t stop_bits;
};

const char* parity_letter(uint8_t parity) {
  switch (parity) {
    case 1:
      return "O";
    case 2:
      return "E";
    default:
      return "N";
  }
}

// Writes `text` and returns nothing: the layouts place every piece at a
// fixed column.
void put_status_text(int col, int row, const char* text, uint8_t attr) {
  if (col < 0 || row < 0 || col > 255 || row > 255) return;
  put_text_at(static_cast<uint8_t>(col), static_cast<uint8_t>(row), text, attr);
}

void put_number(int col, int row, unsigned value, uint8_t attr) {
  char text[8];
  std::snprintf(text, sizeof text, "%u", value);
  put_status_text(col, row, text, attr);
}

// "Com2", "2400", "N", "8", "1" of the active line settings on `row`.
void draw_line_format(const LineFormatColumns& cols, uint8_t row, uint8_t attr) {
  const LineSettings& line = line_settings;
  char port_name[8];
  std::snprintf(port_name, sizeof port_name, "Com%u", static_cast<unsigned>(line.port % 10));
  put_status_text(cols.port, row, port_name, attr);
  put_number(cols.speed, row, line.speed, attr);
  // A six-digit speed (115200, 230400) fills the cell before the parity,
  // which then moves up to the data bits: "230400N8 1" instead of a digit
  // lost under the letter.
  const int parity_col = line.speed > 99999 ? cols.parity + 1 : cols.parity;
  put_status_text(parity_col, row, parity_letter(line.parity), attr);
  put_number(cols.data_bits, row, line.data_bits % 10, attr);
  put_number(cols.stop_bits, row, line.stop_bits % 10, attr);
}

// The status line on the last row (TTY, ANSI-BBS, QNX).
const char* emulation_name() {
  if (doorway_mode) return "DWAY";
  if (session_state.emulation == Emulation::kAnsi) return "ANSI";
  if (session_state.emulation == Emulation::kQnx) return "QNX";
  return "TTY";
}

const char* bottom_row_log_text() {
  switch (log_state) {
    case 1:
      return " LOG │"_cp437;
    case 2:
      return "Pause│"_cp437;
    default:
      return "    │"_cp437;
  }
}

void draw_status_bottom_row() {
  const uint8_t attr = status_line_attr();
  const uint8_t row = screen_state.max_row;
  const int right = screen_state.max_col;
  const int left = screen_state.window_left;
  for (int col = 0; col <= right; ++col) put_status_text(col, row, " ", attr);

  const int version_col = right - static_cast<int>(std::strlen(kVersionText));
  put_status_text(version_col, row, kVersionText, attr);
  // A line that placed its own call and lost it says how to call it again.
  status_shows_call_again = port_line_can_call_again(line_settings.port);
  const char* key_field = doorway_mode              ? "│ ZOKA: ALT= │ "_cp437
                          : status_shows_call_again ? "│Rappel:ALT-G│ "_cp437
                                                    : "│ Aide:ALT-Z │ "_cp437;
  put_status_text(version_col - 15, row, key_field, attr);

  const auto at = [left](int offset) { return static_cast<uint8_t>(left + offset); };
  draw_line_format({at(1), at(6), at(11), at(13), at(15)}, row, attr);
  put_status_text(left + 16, row, "│"_cp437, attr);
  put_status_text(left + 18, row, emulation_name(), attr);
  put_status_text(left + 23, row, "│"_cp437, attr);
  put_status_text(left + 25, row, local_echo ? "HDX │"_cp437 : "FDX │"_cp437, attr);
  put_status_text(left + 31, row, bottom_row_log_text(), attr);
  if (cr_adds_lf) put_status_text(left + 38, row, "CR-->CR+LF │"_cp437, attr);
  if (line_settings.v23_active) put_status_text(left + 50, row, "│ Mode V23"_cp437, attr);
  // Written after the V23 text, which it covers when both apply.
  if (line_settings.modem_type == kModemMinitel)
    put_status_text(left + 49, row, v23_inverted ? "│ Mdm Inv."_cp437 : "│ Mdm Mntl"_cp437, attr);
}

// The status panel beside the Videotex page: six rows of 17 cells over the
// bottom of the right-hand panel.
constexpr int kPanelFirstOffset = 3;  // columns X + 3 .. X + 19
constexpr int kPanelWidth = 17;
constexpr int kPanelRows = 6;  // rows B - 6 .. B - 1

const char* panel_log_text() {
  switch (log_state) {
    case 1:
      return " Log  Ouvert ";
    case 2:
      return " Log en Pause";
    default:
      return nullptr;
  }
}

const char* modem_text() {
  const char* text = line_settings.v23_active ? "  Mode V23 " : nullptr;
  if (line_settings.modem_type == kModemMinitel)
    text = v23_inverted ? "Minitel Inv." : "Modem Minitel";
  return text;
}

void draw_status_videotex_panel() {
  const uint8_t attr = status_line_attr();
  constexpr int x = kVideotexRightCol;
  const int bottom = screen_state.max_row;
  char blanks[kPanelWidth + 1];
  for (int i = 0; i < kPanelWidth; ++i) blanks[i] = ' ';
  blanks[kPanelWidth] = '\0';
  for (int row = bottom - kPanelRows; row < bottom; ++row)
    put_status_text(x + kPanelFirstOffset, row, blanks, attr);

  put_status_text(x + 10, bottom - 6, kVersionText, attr);
  const auto at = [](int offset) { return static_cast<uint8_t>(x + offset); };
  if (bottom >= 5)
    draw_line_format({at(4), at(9), at(14), at(16), at(18)}, static_cast<uint8_t>(bottom - 5),
                     attr);
  put_status_text(x + 4, bottom - 4, local_echo ? "   Echo Local " : " Pas Echo Local", attr);
  if (const char* text = panel_log_text()) put_status_text(x + 4, bottom - 3, text, attr);
  put_status_text(x + 4, bottom - 2, videotex_page_mode ? "  Mode Page " : " Mode Rouleau", attr);
  if (const char* text = modem_text()) put_status_text(x + 4, bottom - 1, text, attr);
}

}  // namespace

uint8_t status_line_attr() {
  if (screen_state.mono_display || !screen_state.colour_active) return 0x70;
  return session_state.emulation == Emulation::kVideotex ? 0x30 : 0x47;
}

void draw_status_line() {
  if (session_state.emulation == Emulation::kVideotex) {
    draw_status_videotex_panel();
    return;
  }
  if (status_hidden) return;
  draw_status_bottom_row();
}

// ALT-F: the last row goes to the terminal or back to the status line. In
// a window one row short the status line is already folded away: ALT-F
// shows it over the terminal's last row, or folds it away again.
void toggle_status_line() {
  ScreenState& s = screen_state;
  const bool mouse = mouse_pointer_in_use();
  if (mouse) mouse_pointer_hide();
  if (!status_hidden && pc::host_window_one_row_short()) {
    status_line_over_terminal = !status_line_over_terminal;
    if (status_line_over_terminal)
      effect_close();
    else
      effect_open();
  } else if (status_hidden) {
    s.bottom_row = s.max_row - 1;
    if (s.cursor_row > s.bottom_row) goto_xy(s.cursor_col, s.bottom_row);
    status_hidden = 0;
    status_line_over_terminal = false;
    draw_status_line();
    effect_close();
  } else {
    for (int col = 0; col <= s.max_col; ++col)
      put_text_at(static_cast<uint8_t>(col), s.max_row, " ", kFreedRowAttr);
    s.bottom_row = s.max_row;
    effect_open();
    status_hidden = 1;
  }
  if (mouse) mouse_pointer_show();
}

// Where the status line goes in a host window one row short.
bool status_line_over_terminal = false;

namespace {

pc::ShortWindowRow row_giving_way() {
  if (screen_state.screen_saved) return pc::ShortWindowRow::kEmptier;
  // The Videotex page needs its 24 rows; its service row gives way.
  if (session_state.emulation == Emulation::kVideotex) return pc::ShortWindowRow::kFirst;
  if (status_line_over_terminal && !status_hidden) return pc::ShortWindowRow::kNextToLast;
  return pc::ShortWindowRow::kLast;
}

}  // namespace

int rows_for_server() {
  const int rows = screen_state.max_row + 1;
  return session_state.emulation == Emulation::kVideotex || status_hidden ? rows : rows - 1;
}

void install_short_window_rules() {
  status_line_over_terminal = false;
  pc::set_short_window_chooser(row_giving_way);
  pc::set_server_rows_source(rows_for_server);
}
