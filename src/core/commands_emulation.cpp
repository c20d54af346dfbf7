// Switching the emulation (ALT-T, ALT-A, ALT-Q, ALT-V), clearing the
// screen (ALT-C) and DoorWay mode (ALT-=).
#include "base/session.h"
#include "config/config_block.h"
#include "core/commands_actions.h"
#include "core/status_line.h"
#include "screen/cells.h"
#include "screen/screen.h"
#include "sound/music.h"
#include "term/ansi.h"
#include "term/ansi_state.h"
#include "term/qnx.h"
#include "term/terminal.h"
#include "term/videotex_page.h"

namespace {

constexpr uint8_t kQnxDefaultAttr = 7;

void select_videotex() {
  if (session_state.emulation == Emulation::kVideotex)
    videotex_clear_page();
  else
    draw_videotex_keyboard_frame();
  set_terminal_mode(static_cast<uint8_t>(Emulation::kVideotex));
  effect_open();
}

}  // namespace

void select_emulation(Emulation emulation) {
  if (emulation == Emulation::kVideotex) {
    select_videotex();
    return;
  }
  if (session_state.emulation == Emulation::kVideotex) {
    clear_screen(config.terminal_attr);
    // The Videotex colours must not stay on the other emulations' screen.
    videotex_palette_off();
  }
  set_terminal_mode(static_cast<uint8_t>(emulation));
  ansi_reset_scroll_region();
  screen_state.text_attr = config.terminal_attr;
  // The ANSI parser, its graphics set and insert mode are reset whichever
  // emulation is chosen: the screen sink of the others uses insert mode
  // too, and a sequence cut by the switch must not finish later.
  ansi_reset_on_select();
  if (emulation == Emulation::kQnx) qnx_reset_on_select();
  effect_open();
}

void clear_screen_command() {
  if (session_state.emulation == Emulation::kVideotex) {
    videotex_clear_page();
    return;
  }
  uint8_t attr = config.terminal_attr;
  if (session_state.emulation == Emulation::kQnx) attr = qnx_attr ? qnx_attr : kQnxDefaultAttr;
  clear_terminal(attr);
  screen_state.text_attr = config.terminal_attr;
  ansi_reset_on_clear();
  if (session_state.emulation == Emulation::kQnx) qnx_reset_on_clear();
}

void enter_doorway_mode() {
  doorway_mode = 1;
  draw_status_line();
  show_doorway_on();
}
