// ALT-D: the sixteen entries of the directory on one screen, chosen by
// key, arrow, Enter or mouse; M dials by hand, R edits, T sets the pulse
// timings.
#include <cstdio>
#include <cstring>
#include <string>

#include "config/config_block.h"
#include "config/directory_editor.h"
#include "config/pulse_settings.h"
#include "config/speed_field.h"
#include "core/commands_actions.h"
#include "input/keyboard.h"
#include "pc/cp437.h"
#include "pc/machine.h"
#include "screen/mouse_hooks.h"
#include "screen/screen.h"
#include "serial/dialing_directory.h"
#include "serial/directory_call.h"

namespace {

constexpr uint8_t kAttrFrame = 0x1F;
constexpr uint8_t kAttrRow = 0x17;
constexpr uint8_t kAttrTitle = 0x70;
constexpr uint8_t kFirstRow = 4;
constexpr uint8_t kLastRow = 19;
constexpr uint8_t kModemMinitel = 3;
constexpr int kEntries = 16;
constexpr uint8_t kRowBlankCol = 6;
constexpr int kRowBlankCells = 73;

// A fixed slot of the record, up to its end when it has no NUL.
template <size_t N>
std::string slot_text(const char (&slot)[N]) {
  return std::string(slot, strnlen(slot, N));
}

char entry_label(int index) {
  return static_cast<char>(index < 9 ? '1' + index : 'A' + index - 9);
}

// The entry a key names: '1'..'9', then 'A'..'G' (either case); -1 else.
int entry_of_key(KeyCode key) {
  if (key >= '1' && key <= '9') return key - '1';
  if (key >= 'A' && key <= 'G') return key - 'A' + 9;
  if (key >= 'a' && key <= 'g') return key - 'a' + 9;
  return -1;
}

void draw_entry(int index, bool selected) {
  const DirectoryEntry& e = config.directory[index];
  const uint8_t row = static_cast<uint8_t>(kFirstRow + index);
  const uint8_t attr = selected ? kAttrTitle : kAttrRow;
  put_text_at(kRowBlankCol, row, std::string(kRowBlankCells, ' ').c_str(), attr);
  put_text_at(6, row, slot_text(e.name).c_str(), attr);
  put_text_at(22, row, slot_text(e.number).c_str(), attr);
  char text[8];
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(speed_of_field(e.baud_rate)));
  put_text_at(38, row, text, attr);
  static const char* const kParity[3] = {"N", "O", "E"};
  put_text_at(47, row, kParity[e.parity <= 2 ? e.parity : 0], attr);
  std::snprintf(text, sizeof text, "%u", e.data_bits);
  put_text_at(51, row, text, attr);
  std::snprintf(text, sizeof text, "%u", e.stop_bits);
  put_text_at(55, row, text, attr);
  put_text_at(59, row, e.v23_mode ? "oui" : "non", attr);
  static const char* const kTerminals[4] = {"TTY", "ANS", "VTX", "QNX"};
  put_text_at(65, row, kTerminals[e.terminal <= 3 ? e.terminal : 0], attr);
  put_text_at(69, row, slot_text(e.enq_id).c_str(), attr);
}

void draw_directory() {
  draw_box(0, 0, 79, 24, kAttrFrame);
  put_text_at(25, 1, " Petit répertoire téléphonique "_cp437, kAttrTitle);
  const std::string rule(54, '\xC4');
  put_text_at(12, 20, ("\xDA" + rule + "\xBF").c_str(), kAttrRow);
  put_text_at(12, 21, "│ Appel Manuel   : Tapez M   Retour Terminal:Tapez ESC │"_cp437, kAttrRow);
  put_text_at(12, 22, "│ Reconfiguration: Tapez R                             │"_cp437, kAttrRow);
  put_text_at(12, 23, ("\xC0" + rule + "\xD9").c_str(), kAttrRow);
  if (config.modem_type == kModemMinitel) put_text_at(41, 22, "Temps.Numer. Minitel:  T", kAttrRow);
  put_text_at(6, 3, "──────NOM────── ────NUMERO───── ─Bauds──Par─Bit─Stop─V-23─Term─EnqId─"_cp437,
              kAttrFrame);
  for (int i = 0; i < kEntries; ++i) {
    const char label[4] = {entry_label(i), ' ', ':', '\0'};
    put_text_at(3, static_cast<uint8_t>(kFirstRow + i), label, kAttrFrame);
    draw_entry(i, i == 0);
  }
}

void discard_pending_keys() {
  while (key_waiting()) get_key();
}

void wait_button_released(uint8_t button) {
  while (mouse_pointer_button_down(button)) pc::wait_for_event(pc::kForever);
}

void leave_directory(bool mouse) {
  restore_screen();
  set_cursor_visible(true);
  if (mouse) give_mouse_whole_screen();
}

class DirectoryDialog {
 public:
  void run();

 private:
  void select(int index) {
    if (index == selected_) return;
    draw_entry(selected_, false);
    selected_ = index;
    draw_entry(selected_, true);
  }
  // What a key does; false: the dialog is over.
  bool on_key(KeyCode key);

  bool mouse_ = mouse_pointer_in_use();
  int selected_ = 0;
  int mouse_row_ = kFirstRow;
};

bool DirectoryDialog::on_key(KeyCode key) {
  if (const int entry = entry_of_key(key); entry >= 0) {
    select(entry);
    key = kKeyEnter;
  }
  switch (key) {
    case kKeyUp:
      select((selected_ + kEntries - 1) % kEntries);
      return true;
    case kKeyDown:
      select((selected_ + 1) % kEntries);
      return true;
    case kKeyEnter:
      call_directory_entry(selected_);
      return false;
    case kKeyEsc:
      leave_directory(mouse_);
      return false;
    case 'M':
    case 'm':
      manual_dial();
      leave_directory(mouse_);
      return false;
    case 'R':
    case 'r':
      edit_directory();
      restore_screen();
      return false;
    case 'T':
    case 't':
      edit_pulse_settings();
      restore_screen();
      return false;
    default:
      return true;
  }
}

void DirectoryDialog::run() {
  save_screen();
  set_cursor_visible(false);
  draw_directory();
  if (mouse_) {
    mouse_pointer_hide();
    mouse_pointer_set_limits(0, kFirstRow, 79, kLastRow);
    mouse_pointer_move_to(0, kFirstRow);
  }
  discard_pending_keys();
  for (;;) {
    if (mouse_) {
      if (mouse_pointer_button_down(kMouseRightButton)) {
        wait_button_released(kMouseRightButton);
        leave_directory(true);
        return;
      }
      if (mouse_pointer_button_down(kMouseLeftButton)) {
        wait_button_released(kMouseLeftButton);
        if (!on_key(kKeyEnter)) return;
        continue;
      }
      const int row = mouse_pointer_row();
      if (row != mouse_row_ && row >= kFirstRow && row <= kLastRow) {
        mouse_row_ = row;
        select(row - kFirstRow);
      }
      if (!key_waiting()) {
        pc::wait_for_event(pc::kForever);
        continue;
      }
    }
    if (!on_key(get_key())) return;
  }
}

}  // namespace

void directory_dialog() {
  DirectoryDialog().run();
}
