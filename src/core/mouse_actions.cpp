#include "core/mouse_actions.h"

#include <cstring>

#include "capture/block_send.h"
#include "capture/capture_links.h"
#include "config/config_block.h"
#include "config/mouse_command_editor.h"
#include "core/commands.h"
#include "core/hooks.h"
#include "core/status_line.h"
#include "screen/mouse.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "term/terminal.h"
#include "term/videotex_page.h"

namespace {

constexpr int kMouseMenuEntries = 32;
constexpr int kBlockSendEntry = 14;
constexpr int kEditorEntry = 15;

// Entries 0..13: the command keys they stand for.
constexpr KeyCode kMenuCommandKeys[] = {
    kKeyAltD, kKeyAltH, kKeyAltX, kKeyAltL, kKeyAltC, kKeyAltZ, kKeyAltU,
    kKeyAltW, kKeyAltT, kKeyAltA, kKeyAltQ, kKeyAltV, kKeyAltN, kKeyAltJ,
};
static_assert(sizeof kMenuCommandKeys / sizeof kMenuCommandKeys[0] == kBlockSendEntry);

void send_slot_text(const char* text, size_t size) {
  char copy[sizeof(MouseCommand::text)];
  const size_t n = size < sizeof copy ? size : sizeof copy;
  std::memcpy(copy, text, n);
  copy[n - 1] = '\0';
  send_command_string(copy);
}

const char* menu_label(int entry) {
  static char label[sizeof(MouseCommand::label)];
  if (entry < 0 || entry >= kMouseMenuEntries) return "";
  std::memcpy(label, config.mouse_commands[entry].label, sizeof label);
  label[sizeof label - 1] = '\0';
  return label;
}

}  // namespace

void run_mouse_menu_entry(int entry) {
  if (entry < 0 || entry >= kMouseMenuEntries) return;
  if (entry < kBlockSendEntry) return dispatch_command(kMenuCommandKeys[entry]);
  if (entry == kBlockSendEntry) return send_block();
  if (entry == kEditorEntry) return edit_mouse_commands();
  const MouseCommand& command = config.mouse_commands[entry];
  send_slot_text(command.text, sizeof command.text);
}

void link_mouse_and_capture() {
  mouse_actions.send_text = [](const char* text) { send_command_string(text); };
  mouse_actions.send_byte = [](uint8_t byte) { port_put(line_settings.port, byte); };
  mouse_actions.block_selected = block_menu;
  mouse_actions.run_menu_entry = run_mouse_menu_entry;
  mouse_actions.menu_label = menu_label;
  capture_links.videotex_left = kVideotexLeftCol;
  capture_links.videotex_right = kVideotexRightCol;
  capture_links.terminal_step = terminal_step;
  capture_links.remove_hooks = restore_interrupt_hooks;
  capture_links.reinstall_hooks = install_interrupt_hooks;
  capture_links.status_changed = draw_status_line;
}
