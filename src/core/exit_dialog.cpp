#include "core/exit_dialog.h"

#include <cstdio>

#include "base/session.h"
#include "base/version.h"
#include "capture/log_file.h"
#include "config/config_block.h"
#include "core/closing_screen.h"
#include "core/hooks.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "screen/mouse.h"
#include "screen/mouse_hooks.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "sound/music.h"

namespace {

constexpr uint8_t kAttrBox = 0x4F;
constexpr uint8_t kAttrHotColour = 0x74;
constexpr uint8_t kButtonsTop = 12;
constexpr uint8_t kButtonsBottom = 14;
constexpr uint8_t kYesLeft = 7, kYesRight = 13;
constexpr uint8_t kNoLeft = 17, kNoRight = 22;
constexpr uint8_t kClosingCursorRow = 22;

const char* const kEndTune = "o3MST120 L8 F16 P16 E16F16 F+ F16 P4 F16 P16 A+";

void draw_button(uint8_t col, const char* label) {
  put_text_at(col, kButtonsTop, "       ", kAttrHighlight);
  put_text_at(col, kButtonsTop + 1, label, kAttrHighlight);
  put_text_at(col, kButtonsBottom, "       ", kAttrHighlight);
}

void draw_dialog_with_mouse(uint8_t hot_attr) {
  mouse_pointer_hide();
  mouse_pointer_move_to(15, 12);
  draw_box(5, 10, 25, 15, kAttrBox);
  draw_button(kYesLeft, "  OUI  ");
  draw_button(kNoLeft, "  NON  ");
  set_attr_at(9, 13, hot_attr);
  set_attr_at(19, 13, hot_attr);
  mouse_pointer_show();
  set_cursor_visible(false);
}

void draw_dialog_without_mouse() {
  draw_box(5, 10, 25, 13, kAttrBox);
  put_text_at(10, 12, "O/N:", kAttrBox);
  goto_xy(14, 12);
}

void wait_button_released(uint8_t button) {
  while (mouse_pointer_button_down(button)) pc::wait_for_event(pc::kForever);
}

ExitAnswer answer_of_mouse() {
  if (mouse_pointer_button_down(kMouseLeftButton)) {
    wait_button_released(kMouseLeftButton);
    const ExitAnswer answer = exit_answer_of_click(mouse_pointer_col(), mouse_pointer_row());
    if (answer == ExitAnswer::kYes) mouse_pointer_hide();
    return answer;
  }
  if (mouse_pointer_button_down(kMouseRightButton)) {
    wait_button_released(kMouseRightButton);
    return ExitAnswer::kNo;
  }
  return ExitAnswer::kNone;
}

void say_farewell() {
  char line[80];
  std::snprintf(line, sizeof line, "-  Zoka Version %s  - A bientôt ! - \n"_cp437, kVersionText);
  pc::dos_write_stdout(line);
}

// The tidying of a yes, in this order: the line, the log, the display, the
// vectors, then what the user sees and hears last.
void leave_program() {
  restore_screen();
  if (mouse_in_use) mouse_pointer_hide();
  port_close(line_settings.port);
  log_close();
  clear_screen(kAttrPlain);
  set_video_mode(screen_state.start_video_mode);
  set_lines_code(screen_state.start_lines);
  restore_interrupt_hooks();
  set_cursor_visible(true);
  if (config.minitel_init_pages) {
    show_closing_screen();
    goto_xy(0, kClosingCursorRow);
  } else {
    say_farewell();
  }
  if (config.start_end_music) play_tune(kEndTune);
  if (mouse_reset()) mouse_pointer_hide();
  session_state.quit_requested = 1;
}

}  // namespace

ExitAnswer exit_answer_of_key(KeyCode key) {
  switch (key) {
    case 'O':
    case 'o':
    case 'Y':
    case 'y':
    case kKeyEnter:
      return ExitAnswer::kYes;
    case 'N':
    case 'n':
      return ExitAnswer::kNo;
    default:
      return ExitAnswer::kNone;
  }
}

ExitAnswer exit_answer_of_click(uint8_t col, uint8_t row) {
  if (row < kButtonsTop || row > kButtonsBottom) return ExitAnswer::kNone;
  if (col >= kYesLeft && col <= kYesRight) return ExitAnswer::kYes;
  if (col >= kNoLeft && col <= kNoRight) return ExitAnswer::kNo;
  return ExitAnswer::kNone;
}

void exit_dialog() {
  const uint8_t hot_attr = screen_state.colour_active ? kAttrHotColour : kAttrHighlight;
  save_screen();
  const uint8_t cursor_col = screen_state.cursor_col;
  const uint8_t cursor_row = screen_state.cursor_row;
  const bool with_mouse = mouse_in_use != 0;
  if (with_mouse)
    draw_dialog_with_mouse(hot_attr);
  else
    draw_dialog_without_mouse();
  put_text_at(6, 10, "Sortir du programme", kAttrHighlight);

  for (;;) {
    if (session_state.quit_requested) return;
    // Without a mouse only a key can answer: get_key waits for it.
    const ExitAnswer answer =
        key_waiting() || !with_mouse ? exit_answer_of_key(get_key()) : answer_of_mouse();
    if (answer == ExitAnswer::kNo) {
      restore_screen();
      goto_xy(cursor_col, cursor_row);
      set_cursor_visible(true);
      return;
    }
    if (answer == ExitAnswer::kYes) {
      leave_program();
      continue;
    }
    if (with_mouse && !key_waiting()) pc::wait_for_event(pc::kForever);
  }
}
