// The command table: one key, one action, then the status line.
#include "core/commands.h"

#include <cstddef>
#include <cstring>

#include "base/session.h"
#include "capture/backlog_viewer.h"
#include "capture/log_file.h"
#include "capture/memo.h"
#include "config/config_block.h"
#include "core/build_date.h"
#include "core/commands_actions.h"
#include "core/exit_dialog.h"
#include "core/help_screen.h"
#include "core/line_notice.h"
#include "core/status_line.h"
#include "desk/clock_screen.h"
#include "desk/dos_shell.h"
#include "pc/keyboard.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"
#include "sound/music.h"
#include "term/terminal.h"
#include "transfer/menus/protocol_menus.h"

namespace {

// Ctrl+ALT-L is told from ALT-L by the Ctrl key held with it. The BIOS
// flags still show the modifiers of the key just read: a key typed ahead
// with other modifiers waits until that key has been taken.
bool ctrl_held_with_key() {
  return (pc::bios_shift_flags() & pc::kShiftCtrl) != 0;
}

void toggle(uint8_t& flag) {
  flag = flag ? 0 : 1;
  effect_open();
}

void clock_over_saved_screen() {
  save_screen();
  set_cursor_visible(false);
  clock_screen();
  set_cursor_visible(true);
  restore_screen();
}

// A slot read from the program file or typed in may fill its whole size:
// the copy always ends inside it.
template <size_t N>
void send_slot_text(const char (&slot)[N]) {
  char text[N];
  std::memcpy(text, slot, N);
  text[N - 1] = '\0';
  send_command_string(text);
}

void send_macro(KeyCode key) {
  send_slot_text(config.macros[key - kKeyAlt1]);
}

// Runs the command; false when the key wants no status line redraw.
bool run_command(KeyCode key) {
  switch (key) {
    case kKeyAltQ:
      select_emulation(Emulation::kQnx);
      return true;
    case kKeyAltW:
      toggle_extended_mode();
      return true;
    case kKeyAltE:
      toggle(local_echo);
      return true;
    case kKeyAltR:
      toggle(cr_adds_lf);
      return true;
    case kKeyAltT:
      select_emulation(Emulation::kTty);
      return true;
    case kKeyAltU:
      backlog_viewer();
      return true;
    case kKeyAltI:
      toggle_v23_inversion();
      effect_open();
      return true;
    case kKeyAltO:
      switch_recording_key();
      return true;
    case kKeyAltP:
      line_parameters_dialog();
      return true;
    case kKeyAltA:
      select_emulation(Emulation::kAnsi);
      return true;
    case kKeyAltS:
      configure_all();
      return true;
    case kKeyAltD:
      call_a_number();
      return true;
    case kKeyAltF:
      if (session_state.emulation == Emulation::kVideotex) return false;
      toggle_status_line();
      return true;
    case kKeyAltG:
      call_line_again();
      return true;
    case kKeyAltH:
      note_line_hang_up();
      hang_up();
      effect_close();
      return true;
    case kKeyAltJ:
      dos_shell();
      return true;
    case kKeyAltK:
      memo_screen();
      return true;
    case kKeyAltL:
      if (ctrl_held_with_key())
        show_build_date();
      else
        log_dialog();
      return true;
    case kKeyAltZ:
      show_help();
      return true;
    case kKeyAltX:
      exit_dialog();
      return true;
    case kKeyAltC:
      clear_screen_command();
      return true;
    case kKeyAltV:
      select_emulation(Emulation::kVideotex);
      return true;
    case kKeyAltB:
      port_break(line_settings.port);
      return true;
    case kKeyAltN:
      clock_over_saved_screen();
      return true;
    case kKeyAltM:
      configure_macros();
      return true;
    case kKeyPgUp:
      send_protocol_menu();
      return true;
    case kKeyPgDn:
      receive_protocol_menu();
      return true;
    case kKeyAltEquals:
      if (session_state.emulation == Emulation::kAnsi) enter_doorway_mode();
      return true;
    case kKeyCtrlSpace:
      send_slot_text(password_text);
      return true;
    default:
      if (key >= kKeyAlt1 && key <= kKeyAlt0) send_macro(key);
      return true;
  }
}

}  // namespace

void dispatch_command(KeyCode key) {
  if (!run_command(key)) return;
  if (!session_state.quit_requested) draw_status_line();
}
