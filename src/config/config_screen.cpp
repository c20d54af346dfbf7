// The main configuration screen (ALT-S): line, emulation, modem, folders,
// modem strings and screen, each field edited in place.
#include "config/config_screen.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "config/config_block.h"
#include "config/speed_field.h"
#include "config/table_editor_text.h"
#include "config/value_lists.h"
#include "input/keyboard.h"
#include "pc/cp437.h"
#include "screen/screen.h"

namespace {

constexpr uint8_t kValueCol = 26;
constexpr uint8_t kLabelCol = 5;
constexpr uint8_t kFirstRow = 3;
constexpr int kFieldCount = 20;  // rows 3 .. 22
constexpr uint8_t kTextWidth = 40;

enum class Kind { kCycle, kText, kPorts, kPreferences };

const char* const kParity[] = {"Aucune", "Impaire", "Paire"};
const char* const kTerminals[] = {"Télétype"_cp437, "ANSI", "Minitel", "QNX"};
const char* const kModems[] = {"PNB (non dispo)", "Hayes", "KxTel", "Minitel (!)"};
const char* const kVideoCards[] = {"Ordinaire", "EGA", "VGA"};

struct Field {
  const char* label;
  Kind kind;
  char* text = nullptr;     // text fields: the record's slot
  bool is_folder = false;   // the two directories get their separator
  uint8_t value_width = 0;  // cycled fields cleared before the value is written
};

Field field_at(int index) {
  ConfigBlock& c = config;
  switch (index) {
    case 0:
      return {"Port                :", Kind::kCycle};
    case 1:
      return {"Bauds               :", Kind::kCycle, nullptr, false, 6};
    case 2:
      return {"Parite              :", Kind::kCycle, nullptr, false, 7};
    case 3:
      return {"Bits                :", Kind::kCycle};
    case 4:
      return {"Stop                :", Kind::kCycle};
    case 5:
      return {"Terminal de Départ  :"_cp437, Kind::kCycle, nullptr, false, 8};
    case 6:
      return {"Type de Modem       :", Kind::kCycle, nullptr, false, 20};
    case 7:
      return {"Répertoire DownLoad :"_cp437, Kind::kText, c.download_dir, true};
    case 8:
      return {"Répertoire UpLoad   :"_cp437, Kind::kText, c.upload_dir, true};
    case 9:
      return {"Chaine Init. Modem  :", Kind::kText, c.modem_init};
    case 10:
      return {"Prefixe Numérotation:"_cp437, Kind::kText, c.dial_prefix};
    case 11:
      return {"Libération Ligne    :"_cp437, Kind::kText, c.hangup_string};
    case 12:
      return {"Passage Modem en V23:", Kind::kText, c.v23_string};
    case 13:
      return {"Modem en V23 inverse:", Kind::kText, c.v23_inverse_string};
    case 14:
      return {"Modem en mode Normal:", Kind::kText, c.normal_mode_string};
    case 15:
      return {"Nb Lignes Ecran     :", Kind::kCycle};
    case 16:
      return {"Carte vidéo de type :"_cp437, Kind::kCycle, nullptr, false, 9};
    case 17:
      return {"Identification Term.:", Kind::kText, c.terminal_id};
    case 18:
      return {"Adresses  des  Ports ", Kind::kPorts};
    default:
      return {"Préférences Générales"_cp437, Kind::kPreferences};
  }
}

uint8_t row_of(int index) {
  return static_cast<uint8_t>(kFirstRow + index);
}

// The shown text of a cycled field.
void cycled_value_text(int index, char* out, size_t size) {
  const ConfigBlock& c = config;
  switch (index) {
    case 0:
      std::snprintf(out, size, "%u", c.port_number);
      break;
    case 1:
      std::snprintf(out, size, "%u", static_cast<unsigned>(speed_of_field(c.baud_rate)));
      break;
    case 2:
      std::snprintf(out, size, "%s", listed_name(kParity, c.parity, ""));
      break;
    case 3:
      std::snprintf(out, size, "%u", c.data_bits);
      break;
    case 4:
      std::snprintf(out, size, "%u", c.stop_bits);
      break;
    case 5:
      std::snprintf(out, size, "%s", listed_name(kTerminals, c.start_terminal, ""));
      break;
    case 6:
      std::snprintf(out, size, "%s", listed_name(kModems, c.modem_type, ""));
      break;
    case 15:
      std::snprintf(out, size, "%u", c.screen_lines);
      break;
    default:
      std::snprintf(out, size, "%s", listed_name(kVideoCards, c.video_card, ""));
      break;
  }
}

void advance_cycled_value(int index) {
  ConfigBlock& c = config;
  switch (index) {
    case 0:
      c.port_number = next_in_range(c.port_number, 1, 4);
      break;
    case 1:
      c.baud_rate = next_speed(c.baud_rate);
      break;
    case 2:
      c.parity = next_in_range(c.parity, 0, 2);
      break;
    case 3:
      c.data_bits = next_in_range(c.data_bits, 5, 8);
      break;
    case 4:
      c.stop_bits = next_in_range(c.stop_bits, 1, 2);
      break;
    case 5:
      c.start_terminal = next_in_range(c.start_terminal, 0, 3);
      break;
    case 6:
      c.modem_type = next_in_range(c.modem_type, 0, 3);
      break;
    case 15:
      // A count the list does not know is left alone.
      if (c.screen_lines == 25)
        c.screen_lines = 28;
      else if (c.screen_lines == 28)
        c.screen_lines = 50;
      else if (c.screen_lines == 50)
        c.screen_lines = 25;
      break;
    default:
      c.video_card = next_in_range(c.video_card, 0, 2);
      break;
  }
  config_dirty = true;
}

void write_hint(int index) {
  const Kind kind = field_at(index).kind;
  const char* hint =
      kind == Kind::kCycle   ? "<ESPACE> passe à la valeur suivante. ESC Termine."_cp437
      : kind == Kind::kText  ? "  <RETURN> pour valider la saisie. ESC Termine.  "
      : kind == Kind::kPorts ? "<RETURN> pour appeler la  configuration des ports"
                             : "   <RETURN> pour configurer les préférences      "_cp437;
  put_text_at(9, 24, "[                                                 ]", kAttrDialogBright);
  put_text_at(10, 24, hint, kAttrDialog);
}

void trim_spaces(char* text) {
  size_t start = 0;
  while (text[start] == ' ') ++start;
  size_t end = std::strlen(text);
  while (end > start && text[end - 1] == ' ') --end;
  std::memmove(text, text + start, end - start);
  text[end - start] = '\0';
}

// Trimmed; a folder also gets its closing '\' and capital letters.
void tidy_text(char* text, bool is_folder) {
  trim_spaces(text);
  if (!is_folder) return;
  for (char* p = text; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  const size_t length = std::strlen(text);
  if (length > 0 && length < kTextWidth && text[length - 1] != ':' && text[length - 1] != '\\') {
    text[length] = '\\';
    text[length + 1] = '\0';
  }
}

struct EditorState {
  int index = 0;
  bool finished = false;
};

void move_on(EditorState& s, KeyCode key) {
  if (key == kKeyUp) s.index = previous_wrapped(s.index, kFieldCount);
  if (key == kKeyDown || key == kKeyEnter) s.index = next_wrapped(s.index, kFieldCount);
  if (key == kKeyEsc) s.finished = true;
}

void edit_cycled_field(EditorState& s) {
  const Field field = field_at(s.index);
  const uint8_t row = row_of(s.index);
  for (;;) {
    char text[24];
    cycled_value_text(s.index, text, sizeof text);
    if (field.value_width) write_blanks(kValueCol, row, field.value_width, kAttrDialog);
    put_text_at(kValueCol, row, text, kAttrHighlight);
    const KeyCode key = get_key();
    if (key == ' ') {
      advance_cycled_value(s.index);
      continue;
    }
    if (key == kKeyEnter || key == kKeyDown || key == kKeyUp || key == kKeyEsc) {
      move_on(s, key);
      show_config_values();
      return;
    }
  }
}

void edit_text_field(EditorState& s) {
  const Field field = field_at(s.index);
  char buffer[kTextWidth + 1];
  std::snprintf(buffer, sizeof buffer, "%.*s", kTextWidth, field.text);
  set_cursor_visible(true);
  const KeyCode key =
      edit_field(kValueCol, row_of(s.index), buffer, kAttrHighlight, kTextWidth, kEditAtEnd);
  if (key == kKeyEnter) {
    tidy_text(buffer, field.is_folder);
    std::memcpy(field.text, buffer, sizeof buffer);
    config_dirty = true;
  }
  move_on(s, key);
  show_config_values();
  set_cursor_visible(false);
}

// Rows 21 and 22: ENTER opens the panel or the preferences and ends the
// editor.
void edit_action_row(EditorState& s) {
  const bool ports = field_at(s.index).kind == Kind::kPorts;
  const uint8_t row = row_of(s.index);
  const char* prompt =
      ports ? "Adresses  des  Ports:tapez <RC>" : "Choix des préférences:tapez <RC>"_cp437;
  const char* label =
      ports ? "Adresses  des  Ports            " : "Préférences Générales           "_cp437;
  for (;;) {
    put_text_at(kLabelCol, row, prompt, kAttrHighlight);
    const KeyCode key = get_key();
    if (key == kKeyEnter) {
      if (ports)
        edit_port_addresses();
      else
        edit_preferences();
      s.finished = true;
      return;
    }
    put_text_at(kLabelCol, row, label, kAttrDialog);
    if (key == kKeyDown || key == kKeyUp || key == kKeyEsc) {
      move_on(s, key);
      show_config_values();
      return;
    }
  }
}

}  // namespace

void show_config_screen() {
  draw_box(0, 0, 67, 24, kAttrDialogBright);
  put_text_at(10, 1, "     Configuration de Zoka    ", kAttrHighlight);
  put_text_at(40, 1, "\x18\x19", kAttrHighlight);
  put_text_at(42, 1, " Changent d'option    ", kAttrHighlight);
  for (int i = 0; i < kFieldCount; ++i)
    put_text_at(kLabelCol, row_of(i), field_at(i).label, kAttrDialog);
}

void show_config_values() {
  for (int i = 0; i < kFieldCount; ++i) {
    const Field field = field_at(i);
    const uint8_t row = row_of(i);
    if (field.kind == Kind::kText || i == 6 || i == 16)
      write_blanks(kValueCol, row, 40, kAttrDialog);
    if (field.kind == Kind::kText) {
      char text[kTextWidth + 1];
      std::snprintf(text, sizeof text, "%.*s", kTextWidth, field.text);
      put_text_at(kValueCol, row, text, kAttrDialog);
    } else if (field.kind == Kind::kCycle) {
      char text[24];
      cycled_value_text(i, text, sizeof text);
      put_text_at(kValueCol, row, text, kAttrDialog);
    }
  }
  put_text_at(kLabelCol, 21, "Adresses  des  Ports            ", kAttrDialog);
  put_text_at(kLabelCol, 22, "Préférences Générales"_cp437, kAttrDialog);
}

void edit_config() {
  EditorState s;
  while (!s.finished) {
    write_hint(s.index);
    switch (field_at(s.index).kind) {
      case Kind::kCycle:
        edit_cycled_field(s);
        break;
      case Kind::kText:
        edit_text_field(s);
        break;
      default:
        edit_action_row(s);
        break;
    }
  }
}
