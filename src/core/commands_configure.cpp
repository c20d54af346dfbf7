// ALT-S and ALT-M: the editors of the settings record, wrapped with the
// saved screen, the new settings applied and the record written back.
#include "base/session.h"
#include "config/config_block.h"
#include "config/config_screen.h"
#include "config/config_store.h"
#include "config/macro_editor.h"
#include "core/commands.h"
#include "core/commands_actions.h"
#include "core/status_line.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "term/terminal.h"
#include "term/videotex_page.h"

namespace {

void save_record_or_tell() {
  if (!save_config()) show_config_write_error();
}

}  // namespace

void configure_all() {
  config_dirty = false;
  set_cursor_visible(false);
  save_screen();
  show_config_screen();
  show_config_values();
  edit_config();
  if (config_dirty) apply_configuration();
  save_record_or_tell();
  restore_screen();
  align_row_mode_with_settings();
  if (session_state.emulation == Emulation::kVideotex) draw_videotex_keyboard_frame();
  draw_status_line();
  set_cursor_visible(true);
}

void configure_macros() {
  set_cursor_visible(false);
  save_screen();
  edit_macros();
  save_record_or_tell();
  restore_screen();
  set_cursor_visible(true);
}
