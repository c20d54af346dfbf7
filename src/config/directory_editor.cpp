// The dialing directory editor: sixteen lines of name, number, line
// settings, V23, emulation and answer-back, one field at a time.
#include "config/directory_editor.h"

#include <cstdio>
#include <cstring>

#include "config/config_block.h"
#include "config/config_store.h"
#include "config/speed_field.h"
#include "config/table_editor_text.h"
#include "config/value_lists.h"
#include "input/keyboard.h"
#include "pc/cp437.h"
#include "screen/screen.h"

namespace {

constexpr int kLines = 16;
constexpr int kFields = 9;
constexpr uint8_t kFirstRow = 4;

// Column and text width of each field, in the order of the screen.
constexpr uint8_t kFieldCol[kFields] = {6, 22, 38, 47, 51, 55, 59, 65, 69};
constexpr uint8_t kTextMax[kFields] = {15, 15, 0, 0, 0, 0, 0, 0, 10};

const char* const kParity[] = {"N", "O", "E"};
const char* const kV23[] = {"non", "oui"};
const char* const kTerminals[] = {"TTY", "ANS", "VTX", "QNX"};

char* text_of(DirectoryEntry& e, int field) {
  return field == 0 ? e.name : field == 1 ? e.number : e.enq_id;
}

void field_text(const DirectoryEntry& e, int field, char* out, size_t size) {
  switch (field) {
    case 0:
      std::snprintf(out, size, "%.15s", e.name);
      break;
    case 1:
      std::snprintf(out, size, "%.15s", e.number);
      break;
    case 2:
      std::snprintf(out, size, "%u", static_cast<unsigned>(speed_of_field(e.baud_rate)));
      break;
    case 3:
      std::snprintf(out, size, "%s", listed_name(kParity, e.parity, "?"));
      break;
    case 4:
      std::snprintf(out, size, "%u", e.data_bits);
      break;
    case 5:
      std::snprintf(out, size, "%u", e.stop_bits);
      break;
    case 6:
      std::snprintf(out, size, "%s", listed_name(kV23, e.v23_mode, "?"));
      break;
    case 7:
      std::snprintf(out, size, "%s", listed_name(kTerminals, e.terminal, "?"));
      break;
    default:
      std::snprintf(out, size, "%.10s", e.enq_id);
      break;
  }
}

void advance_field(DirectoryEntry& e, int field) {
  switch (field) {
    case 2:
      e.baud_rate = next_speed(e.baud_rate);
      break;
    case 3:
      e.parity = next_in_range(e.parity, 0, 2);
      break;
    case 4:
      e.data_bits = next_in_range(e.data_bits, 5, 8);
      break;
    case 5:
      e.stop_bits = next_in_range(e.stop_bits, 1, 2);
      break;
    case 6:
      e.v23_mode = next_in_range(e.v23_mode, 0, 1);
      break;
    default:
      e.terminal = next_in_range(e.terminal, 0, 3);
      break;
  }
}

void show_line(int line) {
  const uint8_t row = static_cast<uint8_t>(kFirstRow + line);
  write_blanks(6, row, 73, kAttrDialog);
  for (int f = 0; f < kFields; ++f) {
    char text[24];
    field_text(config.directory[line], f, text, sizeof text);
    put_text_at(kFieldCol[f], row, text, kAttrDialog);
  }
}

void show_all_lines() {
  for (int line = 0; line < kLines; ++line) show_line(line);
}

void draw_screen() {
  draw_box(0, 0, 79, 24, kAttrDialogBright);
  put_text_at(7, 1, "     Configuration du répertoire    "_cp437, kAttrHighlight);
  put_text_at(45, 1, "\x18\x19", kAttrHighlight);
  put_text_at(47, 1, " Changent de ligne    ", kAttrHighlight);
  put_text_at(6, 3, "──────NOM────── ────NUMERO───── ─Bauds─ Par Bit Stop V-23 Term EnqId─"_cp437,
              kAttrDialog);
  for (int line = 0; line < kLines; ++line) {
    char label[8];
    std::snprintf(label, sizeof label, "%2d:", line + 1);
    put_text_at(3, static_cast<uint8_t>(kFirstRow + line), label, kAttrDialog);
  }
  show_help_line(21, "ESPACE", "Fait défiler les valeurs disponibles des options"_cp437);
  show_help_line(22, "ENTER ", "Valide la saisie et passe au champ suivant");
  show_help_line(23, " ESC  ", "Termine et écrit le répertoire sur le disque"_cp437);
}

struct Position {
  int line = 0;
  int field = 0;
  bool finished = false;
};

// Up and Down change the line and go back to its name; ESC ends.
bool moved_or_finished(Position& p, KeyCode key) {
  if (key == kKeyUp || key == kKeyDown) {
    p.line = key == kKeyUp ? previous_wrapped(p.line, kLines) : next_wrapped(p.line, kLines);
    p.field = 0;
    return true;
  }
  if (key == kKeyEsc) {
    p.finished = true;
    return true;
  }
  return false;
}

void edit_text(Position& p) {
  DirectoryEntry& e = config.directory[p.line];
  char buffer[16];
  field_text(e, p.field, buffer, sizeof buffer);
  set_cursor_visible(true);
  const uint8_t max = kTextMax[p.field];
  const KeyCode key = edit_field(kFieldCol[p.field], static_cast<uint8_t>(kFirstRow + p.line),
                                 buffer, kAttrHighlight, max, kEditAtEnd);
  if (key == kKeyEnter) {
    // Kept as typed: a name or number may carry its own spaces.
    std::memcpy(text_of(e, p.field), buffer, max + 1u);
    p.field = next_wrapped(p.field, kFields);
    config_dirty = true;
  } else {
    moved_or_finished(p, key);
  }
  show_all_lines();
  set_cursor_visible(false);
}

void edit_cycled(Position& p) {
  DirectoryEntry& e = config.directory[p.line];
  const uint8_t row = static_cast<uint8_t>(kFirstRow + p.line);
  for (;;) {
    char text[16];
    field_text(e, p.field, text, sizeof text);
    put_text_at(kFieldCol[p.field], row, text, kAttrHighlight);
    const KeyCode key = get_key();
    if (key == ' ') {
      advance_field(e, p.field);
      config_dirty = true;
      if (p.field == 2) write_blanks(kFieldCol[2], row, 6, kAttrDialog);
    } else if (key == kKeyEnter) {
      p.field = next_wrapped(p.field, kFields);
      show_all_lines();
      return;
    } else if (moved_or_finished(p, key)) {
      show_all_lines();
      return;
    }
  }
}

}  // namespace

void edit_directory() {
  set_cursor_visible(false);
  draw_screen();
  show_all_lines();
  Position p;
  while (!p.finished) {
    if (kTextMax[p.field])
      edit_text(p);
    else
      edit_cycled(p);
  }
  if (!save_config()) show_config_write_error();
  set_cursor_visible(true);
}
