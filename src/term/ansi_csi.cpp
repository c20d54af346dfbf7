// Control sequences ESC [ ... final: cursor, erase, insert and delete,
// scrolling, modes, colours and status reports.
// Cursor motions inside the scroll region and SGR follow.

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "config/config_block.h"
#include "screen/cells.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "term/ansi_state.h"
#include "term/terminal.h"

namespace {

// Counts: 0 (or a value no count can have) means 1; the primitives take at
// most 255.
uint8_t count_of(int p) {
  if (p <= 0) return 1;
  return static_cast<uint8_t>(p > 255 ? 255 : p);
}

// Placements outside the screen leave the cursor where it is.
void place_cursor(int col, int row) {
  const ScreenState& s = screen_state;
  if (col < 0 || row < 0 || col > s.max_col || row > s.max_row) return;
  goto_xy(static_cast<uint8_t>(col), static_cast<uint8_t>(row));
}

void cursor_position(int count) {
  const ScreenState& s = screen_state;
  const AnsiState& a = ansi_state;
  const int origin = a.origin_mode ? s.scroll_top : 0;
  const int row = (a.params[0] == 0 ? 1 : a.params[0]) + origin;
  if (count >= 2) {
    const int col = a.params[1] == 0 ? 1 : a.params[1];
    place_cursor(col - 1, row - 1);
  } else {
    place_cursor(s.window_left, row - 1);
  }
}

// The parameter text between '[' and the final byte is exactly `text`.
bool parameters_are(int final_index, const char* text) {
  const int length = final_index - 2;
  return static_cast<int>(std::strlen(text)) == length &&
         std::memcmp(ansi_state.sequence + 2, text, static_cast<size_t>(length)) == 0;
}

void set_mode(int final_index, bool on) {
  ScreenState& s = screen_state;
  AnsiState& a = ansi_state;
  if (parameters_are(final_index, "?7")) {
    s.wrap_mode = on ? 1 : 0;
  } else if (parameters_are(final_index, "?6")) {
    a.origin_mode = on ? 1 : 0;
    goto_xy(s.scroll_left, s.scroll_top);
  } else if (parameters_are(final_index, "?1")) {
    a.application_cursor_keys = on ? 1 : 0;
  } else if (a.sequence[final_index - 1] == '4') {
    insert_mode = on ? 1 : 0;
    set_cursor_visible(true);
  }
}

// Margins always stay inside the terminal area and in order: 0 stands for
// the edge, values past it are brought back to it, and a region of less
// than two rows is refused.
void set_scroll_region(int count) {
  ScreenState& s = screen_state;
  const int last_row = terminal_last_row();
  if (count < 2) {
    ansi_reset_scroll_region();
    return;
  }
  int top = ansi_state.params[0] <= 0 ? s.window_top : ansi_state.params[0] - 1;
  int bottom = ansi_state.params[1] <= 0 ? last_row : ansi_state.params[1] - 1;
  if (top < s.window_top) top = s.window_top;
  if (bottom > last_row) bottom = last_row;
  if (top >= bottom) return;
  s.scroll_top = static_cast<uint8_t>(top);
  s.bottom_row = static_cast<uint8_t>(bottom);
}

// Inside a scroll region set by the server, lines come and go within the
// region, as on the terminals that region-aware BBS editors were written
// for; without a region (or outside it) the plain primitives apply.
void region_lines(bool insert, uint8_t n, uint8_t attr) {
  ScreenState& s = screen_state;
  const bool whole_terminal = s.scroll_top == s.window_top && s.bottom_row >= s.max_row - 1;
  if (whole_terminal || s.cursor_row < s.scroll_top || s.cursor_row > s.bottom_row) {
    if (insert)
      insert_lines(n, attr);
    else
      delete_lines(n, attr);
    return;
  }
  const uint8_t text_attr = s.text_attr;
  s.text_attr = attr;  // the fill of the lines that come in
  if (insert)
    scroll_window_down(n, s.window_left, s.cursor_row, s.max_col, s.bottom_row);
  else
    scroll_window_up(n, s.window_left, s.cursor_row, s.max_col, s.bottom_row);
  s.text_attr = text_attr;
}

void status_report(int final_index) {
  const uint8_t kind = ansi_state.sequence[final_index - 1];
  if (kind == '5') {
    send_command_string("\x1B[0n\r");
  } else if (kind == '6') {
    char reply[16];
    std::snprintf(reply, sizeof reply, "\x1B[%d;%dR", screen_state.cursor_row + 1,
                  screen_state.cursor_col + 1);
    port_put_text(line_settings.port, reply);
  }
}

}  // namespace

void ansi_select_graphic_rendition(int count) {
  uint8_t attr = screen_state.text_attr;
  const int codes = count == 0 ? 1 : count;
  for (int i = 0; i < codes; ++i) attr = ansi_sgr(attr, ansi_state.params[i]);
  screen_state.text_attr = attr;
}

void ansi_execute_sequence(int final_index, int count) {
  AnsiState& a = ansi_state;
  ScreenState& s = screen_state;
  // With an intermediate byte it is another sequence: never the one its
  // final byte names alone (CSI 0 ; 6 * r is no scroll region).
  if (a.param_intermediate) {
    if (a.sequence[final_index] == 'r' && a.sequence[final_index - 1] == '*' && final_index >= 3)
      ansi_set_receive_speed(count);
    return;
  }
  // Colour changes are most of the sequences of art: straight to them.
  if (a.sequence[final_index] == 'm') {
    ansi_select_graphic_rendition(count);
    return;
  }
  const int p1 = a.params[0];
  const uint8_t n = count_of(p1);
  const uint8_t before_final = a.sequence[final_index - 1];
  switch (a.sequence[final_index]) {
    case '@':
      insert_blanks(n, ' ');
      break;
    case 'A':
      ansi_cursor_up(n);
      break;
    case 'B':
      ansi_cursor_down(n);
      break;
    case 'C':
      ansi_cursor_forward(n);
      break;
    case 'D':
      ansi_cursor_back(n);
      break;
    case 'E':
      if (s.cursor_row + n <= s.max_row - 1) place_cursor(s.window_left, s.cursor_row + n);
      break;
    case 'F':
      if (s.cursor_row - n >= s.window_top) place_cursor(s.window_left, s.cursor_row - n);
      break;
    case 'G':
    case '`':
      if (n < s.max_col) place_cursor(n - 1, s.cursor_row);
      break;
    case 'H':
    case 'f':
      cursor_position(count);
      break;
    case 'J':
      if (before_final == '2')
        clear_terminal(s.text_attr);
      else if (before_final == '1')
        erase_from_bos(s.text_attr);
      else
        erase_to_eos(s.text_attr);
      break;
    case 'K':
      if (before_final == '2')
        erase_line(s.text_attr);
      else if (before_final == '1')
        erase_from_bol(s.text_attr);
      else
        erase_to_eol(s.text_attr);
      break;
    case 'L':
      region_lines(true, n, s.text_attr);
      break;
    case 'M':
      region_lines(false, n, 7);
      break;
    case 'P':
      delete_chars(n);
      break;
    case 'S':
      scroll_up_to_cursor(n, s.text_attr);
      break;
    case 'T':
      scroll_down_from_cursor(n, s.text_attr);
      break;
    case 'Z':
      back_tab(n);
      break;
    case 'a':
      if (s.cursor_col + n <= s.max_col) place_cursor(s.cursor_col + n, s.cursor_row);
      break;
    case 'd':
      if (n < s.max_row) place_cursor(s.cursor_col, n - 1);
      break;
    case 'e':
      if (s.cursor_row + n <= s.max_row - 1) place_cursor(s.cursor_col, s.cursor_row + n);
      break;
    case 'h':
      set_mode(final_index, true);
      break;
    case 'l':
      set_mode(final_index, false);
      break;
    case 'n':
      status_report(final_index);
      break;
    case 'r':
      set_scroll_region(count);
      break;
    case 's':
      ansi_save_cursor();
      break;
    case 'u':
      ansi_restore_cursor();
      break;
    default:
      break;
  }
}

// Cursor motions inside the scroll region, and the saved cursor.
namespace {

void scroll_region_down() {
  const ScreenState& s = screen_state;
  scroll_window_down(1, s.scroll_left, s.scroll_top, s.right_margin, s.bottom_row);
}

void scroll_region_up() {
  const ScreenState& s = screen_state;
  scroll_window_up(1, s.scroll_left, s.scroll_top, s.right_margin, s.bottom_row);
}

void move_to(int col, int row) {
  goto_xy(static_cast<uint8_t>(col), static_cast<uint8_t>(row));
}

}  // namespace

void ansi_cursor_up(int n) {
  const ScreenState& s = screen_state;
  const int row = s.cursor_row;
  if (row > s.scroll_top) {
    move_to(s.cursor_col, row - n < s.scroll_top ? s.scroll_top : row - n);
  } else if (row == s.scroll_top) {
    scroll_region_down();
  } else {
    // Above the region: up to the top of the terminal area.
    move_to(s.cursor_col, row - n < s.window_top ? s.window_top : row - n);
  }
}

void ansi_cursor_down(int n) {
  const ScreenState& s = screen_state;
  const int row = s.cursor_row + n;
  if (row > s.bottom_row) {
    move_to(s.cursor_col, s.bottom_row);
    scroll_region_up();
  } else {
    move_to(s.cursor_col, row);
  }
}

// CUF and CUB stop at the margins, as ANSI.SYS and the BBS terminals do:
// BBS software sends CSI 255 D for "first column" and CSI 255 C for "last
// column", which must not run onto the neighbour rows.
// A cursor already outside the margins stops at the screen's edge.
void ansi_cursor_forward(int n) {
  const ScreenState& s = screen_state;
  const int stop = s.cursor_col > s.right_margin ? s.max_col : s.right_margin;
  const int col = s.cursor_col + n;
  move_to(col > stop ? stop : col, s.cursor_row);
}

void ansi_cursor_back(int n) {
  const ScreenState& s = screen_state;
  const int stop = s.cursor_col < s.scroll_left ? s.window_left : s.scroll_left;
  const int col = s.cursor_col - n;
  move_to(col < stop ? stop : col, s.cursor_row);
}

void ansi_save_cursor() {
  AnsiSavedCursor& saved = ansi_state.saved;
  saved.col = screen_state.cursor_col;
  saved.row = screen_state.cursor_row;
  saved.attr = screen_state.text_attr;
  saved.graphics = ansi_state.graphics_set;
}

void ansi_restore_cursor() {
  const AnsiSavedCursor& saved = ansi_state.saved;
  goto_xy(saved.col, saved.row);
  screen_state.text_attr = saved.attr;
  ansi_state.graphics_set = saved.graphics;
}

// SGR: colours and renditions as PC text attributes.
namespace {

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// as PC colour numbers.
constexpr uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kReverse = 7;

// Every code but reverse keeps some bits of the attribute and sets others;
// codes past the table change nothing. A table, because colour codes
// follow each other in no order a branch could learn.
struct SgrRule {
  uint8_t keep = 0xFF;
  uint8_t set = 0x00;
};

constexpr auto kSgrRules = [] {
  std::array<SgrRule, 48> rules{};
  rules[0] = {0x00, 0x07};
  rules[1] = {0xFF, 0x08};
  rules[4] = {0xF8, 0x01};  // underline shows as blue
  rules[5] = {0xFF, 0x80};
  rules[8] = {0x88, 0x00};  // concealed
  for (int colour = 0; colour < 8; ++colour) {
    rules[30 + colour] = {0xF8, kPcColour[colour]};
    rules[40 + colour] = {0x8F, static_cast<uint8_t>(kPcColour[colour] << 4)};
  }
  return rules;
}();

}  // namespace

uint8_t ansi_sgr(uint8_t attr, int code) {
  // Reverse: the two 3-bit colours change places; bright and blink stay.
  if (code == kReverse)
    return static_cast<uint8_t>((attr & 0x88) | ((attr & 0x07) << 4) | ((attr >> 4) & 0x07));
  if (code < 0 || code >= static_cast<int>(kSgrRules.size())) return attr;
  const SgrRule rule = kSgrRules[static_cast<std::size_t>(code)];
  return static_cast<uint8_t>((attr & rule.keep) | rule.set);
}
