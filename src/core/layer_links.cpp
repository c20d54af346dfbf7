#include "core/layer_links.h"

#include "capture/block_send.h"
#include "capture/capture_links.h"
#include "core/commands.h"
#include "core/hooks.h"
#include "core/mouse_actions.h"
#include "core/status_line.h"
#include "desk/desk_links.h"
#include "pc/host_window.h"
#include "screen/screen_links.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "serial/serial_links.h"
#include "sound/sound_links.h"
#include "term/terminal.h"
#include "term/videotex_page.h"

namespace {

void print_screen_hook_around_child(bool before) {
  if (before)
    suspend_print_screen_hook();
  else
    resume_print_screen_hook();
}

}  // namespace

void link_layers() {
  sound_links = {.background_step = ansi_step};
  screen_links = {
      .send_text = send_command_string,
      .send_byte = [](uint8_t byte) { port_put(line_settings.port, byte); },
      .block_selected = block_menu,
      .run_menu_entry = run_mouse_menu_entry,
      .menu_label = mouse_menu_label,
  };
  serial_links = {
      .command_key = dispatch_command,
      .status_changed = draw_status_line,
      .around_child_program = print_screen_hook_around_child,
      .apply_terminal_configuration = apply_terminal_settings,
  };
  capture_links = {
      .videotex_left = kVideotexLeftCol,
      .videotex_right = kVideotexRightCol,
      .terminal_step = terminal_step,
  };
  desk_links = {
      .remove_hooks = restore_interrupt_hooks,
      .reinstall_hooks = install_interrupt_hooks,
  };
  // The emulated PC's registrations of the program. The terminal type is
  // told once the settings and the command line have chosen the emulation.
  pc::set_server_terminal_type([]() -> const char* { return nullptr; });
  install_short_window_rules();
}
