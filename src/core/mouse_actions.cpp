#include "core/mouse_actions.h"

#include <cstring>

#include "capture/block_send.h"
#include "config/config_block.h"
#include "config/mouse_command_editor.h"
#include "core/commands.h"
#include "serial/line_settings.h"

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

}  // namespace

const char* mouse_menu_label(int entry) {
  static char label[sizeof(MouseCommand::label)];
  if (entry < 0 || entry >= kMouseMenuEntries) return "";
  std::memcpy(label, config.mouse_commands[entry].label, sizeof label);
  label[sizeof label - 1] = '\0';
  return label;
}

void run_mouse_menu_entry(int entry) {
  if (entry < 0 || entry >= kMouseMenuEntries) return;
  if (entry < kBlockSendEntry) return dispatch_command(kMenuCommandKeys[entry]);
  if (entry == kBlockSendEntry) return send_block();
  if (entry == kEditorEntry) return edit_mouse_commands();
  const MouseCommand& command = config.mouse_commands[entry];
  send_slot_text(command.text, sizeof command.text);
}
