// Received text (and locally echoed keys) of the TTY, ANSI and QNX
// emulators onto the screen and into the back-log.
#include "base/session.h"
#include "capture/backlog.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "term/terminal.h"

namespace {

constexpr uint8_t kEnq = 0x05;
constexpr uint8_t kBel = 0x07;
constexpr uint8_t kBs = 0x08;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kSpace = 0x20;
constexpr int kTabStopCount = sizeof(ScreenState::tab_stops);

void move_cursor() {
  goto_xy(screen_state.cursor_col, screen_state.cursor_row);
}

void sink_space() {
  ScreenState& s = screen_state;
  backlog_store(kSpace);
  if (destructive_motion) {
    put_char(kSpace);
    return;
  }
  // The server's echo of a cursor-right key: move only.
  if (s.cursor_col < s.right_margin) ++s.cursor_col;
  destructive_motion = 1;
  move_cursor();
}

void sink_backspace() {
  ScreenState& s = screen_state;
  if (s.cursor_col <= s.scroll_left) return;
  --s.cursor_col;
  if (destructive_motion) {
    // Blank the cell and stay on it; the back-log loses the erased byte so
    // that a saved buffer holds the corrected text.
    const uint8_t col = s.cursor_col;
    const uint8_t row = s.cursor_row;
    put_char(kSpace);
    backlog_unstore();
    s.cursor_col = col;
    s.cursor_row = row;
  }
  destructive_motion = 1;
  move_cursor();
}

// First tab stop right of the cursor below the right margin; the stop at
// the row's start when none is left.
uint8_t next_tab_stop() {
  const ScreenState& s = screen_state;
  int i = 0;
  while (i < kTabStopCount && s.tab_stops[i] < s.right_margin && s.tab_stops[i] <= s.cursor_col)
    ++i;
  if (i == kTabStopCount || s.tab_stops[i] > s.right_margin) return s.tab_stops[0];
  return s.tab_stops[i];
}

void sink_tab() {
  const ScreenState& s = screen_state;
  const uint8_t stop = next_tab_stop();
  // A fill never needs more than two rows' worth of cells; the bound also
  // ends a fill that the cursor can never complete.
  const int max_spaces = 2 * (s.max_col + 1);
  for (int spaces = 0; s.cursor_col != stop && spaces < max_spaces; ++spaces) {
    // Without wrapping the cursor cannot leave the row: the fill ends on
    // the right margin.
    const bool last = s.wrap_mode != 1 && s.cursor_col >= s.right_margin;
    put_char(kSpace);
    backlog_store(kTab);
    if (last) break;
  }
}

void sink_line_feed() {
  ScreenState& s = screen_state;
  backlog_store(kLf);
  if (s.cursor_row >= s.bottom_row) {
    scroll_window_up(1, s.scroll_left, s.scroll_top, s.right_margin, s.bottom_row);
    s.cursor_row = s.bottom_row;
  } else {
    ++s.cursor_row;
  }
  move_cursor();
}

void sink_carriage_return() {
  backlog_store(kCr);
  screen_state.cursor_col = screen_state.scroll_left;
  move_cursor();
  if (cr_adds_lf) screen_sink(kLf);
}

}  // namespace

void screen_sink_glyph_anywhere(uint8_t byte) {
  // Shift the rest of the row right; the cell in the last column is lost.
  if (insert_mode) insert_blanks(1, kSpace);
  put_char(byte);
  backlog_store(byte);
}

void screen_sink(uint8_t byte) {
  // Spaces first: they are most of the controls of text and art, and a
  // test is guessed right where the switch's jump is not.
  if (byte == kSpace) {
    sink_space();
    return;
  }
  switch (byte) {
    case kBel:
      error_beep();
      break;
    case kBs:
      sink_backspace();
      break;
    case kTab:
      sink_tab();
      break;
    case kLf:
      sink_line_feed();
      break;
    case kCr:
      sink_carriage_return();
      break;
    case kEnq:
      if (session_state.emulation != Emulation::kTty) {
        if (answer_back) send_command_string(answer_back);
        break;
      }
      screen_sink_glyph(byte);
      break;
    default:
      screen_sink_glyph(byte);
      break;
  }
}
