#include "core/help_screen.h"

#include <cstring>
#include <string>

#include "base/session.h"
#include "base/version.h"
#include "config/config_block.h"
#include "core/commands.h"
#include "input/keyboard.h"
#include "pc/cp437.h"
#include "pc/dos_files_host.h"
#include "pc/machine.h"
#include "screen/mouse_hooks.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"

namespace {

constexpr uint8_t kFrameAttr = 0x17;
constexpr uint8_t kTitleAttr = 0x70;
constexpr uint8_t kHeadingAttr = 0x1E;
constexpr uint8_t kPromptAttr = 0x97;
constexpr KeyCode kRightButtonKey = 0;
constexpr size_t kAttachWidth = 74;
// The session recording key, under the fourth group. The password line
// keeps its row when there is one, and the key then takes the free row
// below the prompt, where a pseudo-terminal's path leaves it room.
constexpr char kRecordingEntry[] = "ALT-O:Enregistre la session";
constexpr uint8_t kRecordingRow = 21;
constexpr uint8_t kRecordingRowBelowPrompt = 23;
constexpr size_t kAttachWidthBesideRecording = 31;

struct HelpGroup {
  uint8_t col;
  uint8_t rule_row;
  const char* title;  // nullptr: a rule alone
  uint8_t title_col;
  uint8_t first_row;
  const char* entries[8];
};

const HelpGroup kGroups[] = {
    {5,
     4,
     "TERMINAL",
     15,
     6,
     {"ALT-A: Terminal ANSI-bbs", "ALT-T: Terminal TTY", "ALT-V: Terminal Vidéotex"_cp437,
      "ALT-Q: Terminal QNX couleur", "ALT-E: Echo Local (bascule)", "ALT-C: Efface l'écran"_cp437,
      "ALT-R: Translation CR->CRLF", "ALT-=: en Ansi,mode DoorWay"}},
    {35,
     4,
     "COMMUNICATION",
     42,
     6,
     {"ALT-B: Envoie un Break", "ALT-D: Appel d'un Numéro"_cp437, "ALT-H: Raccroche la ligne",
      "ALT-P: Paramètres de Comm."_cp437, "PgUp : Upload ", "PgDn : Download",
      "ALT_F: Full Screen / Status", "ALT-G: Rappelle la ligne"}},
    {5,
     14,
     "DIVERS",
     16,
     15,
     {"ALT-I: Inversion Pavi V23", "ALT-J: Commande système"_cp437,
      "ALT-K: Ecran->Fichier mémo"_cp437, "ALT-L: Fichier Log", "ALT-S: Configuration Zoka",
      "ALT-W: EGA: 43/25 lignes", "ALT-X: Fin-Retour sous DOS",
      "ALT-Z: Cet écran d'aide..."_cp437}},
    {35,
     14,
     nullptr,
     0,
     15,
     {"ALT-M: Définition Macros"_cp437, "ALT-1:┐ 10 touches d'envoi"_cp437,
      "ALT-x:├    des  macros"_cp437, "ALT-0:┘    prédéfinies"_cp437,
      "ALT-U:Revoir écrans précéd."_cp437, "ALT-N:Date et heure système"_cp437}},
};

// A rule of `count` '─'.
std::string rule(int count) {
  return std::string(static_cast<size_t>(count), static_cast<char>(0xC4));
}

void draw_group(const HelpGroup& group) {
  put_text_at(group.col, group.rule_row, rule(27).c_str(), kFrameAttr);
  if (group.title) put_text_at(group.title_col, group.rule_row, group.title, kTitleAttr);
  uint8_t row = group.first_row;
  for (const char* entry : group.entries)
    if (entry) put_text_at(group.col, row++, entry, kFrameAttr);
}

// The right-hand column: the window each row mode needs (one row less
// than the mode folds the status line away), where files are written, the
// screen-print keys and the ALT-J '*' rule.
constexpr uint8_t kSideCol = 63;
constexpr int kSideWidth = 15;

struct SideText {
  uint8_t row;
  const char* text;  // CP437; nullptr: the download folder
  bool heading;      // a rule with this title over it
};

const SideText kSideTexts[] = {
    {4, "FENETRE", true},
    {5, "25 l.: 80x24", false},
    {6, "28 l.: 80x27", false},
    {7, "33 l.: 80x32", false},
    {8, "43 l.: 80x42", false},
    {9, "50 l.: 80x49", false},
    {10, "ou plus grande", false},
    {11, "FICHIERS", true},
    {12, "Log, mémo: dans"_cp437, false},
    {13, "le dossier où"_cp437, false},
    {14, "Zoka est lancé"_cp437, false},
    {15, "Réceptions:"_cp437, false},
    {16, nullptr, false},
    {17, "Copie d'écran:"_cp437, false},
    {18, "PrtScr, Maj-F12", false},
    {19, "ALT-J", true},
    {20, "cmd * : attend", false},
    {21, "une touche", false},
    {22, "* seul: le DOS", false},
};

// The end of a long folder says most about it.
std::string download_folder_that_fits() {
  std::string folder(config.download_dir, strnlen(config.download_dir, sizeof config.download_dir));
  if (folder.size() > static_cast<size_t>(kSideWidth))
    folder = "..." + folder.substr(folder.size() - (kSideWidth - 3));
  return folder;
}

void draw_side_column() {
  for (const SideText& side : kSideTexts) {
    if (side.heading) {
      put_text_at(kSideCol, side.row, rule(kSideWidth).c_str(), kFrameAttr);
      const int title_col = kSideCol + (kSideWidth - static_cast<int>(std::strlen(side.text))) / 2;
      put_text_at(static_cast<uint8_t>(title_col), side.row, side.text, kTitleAttr);
    } else {
      put_text_at(kSideCol, side.row, side.text ? side.text : download_folder_that_fits().c_str(),
                  kFrameAttr);
    }
  }
}

// A line another program attaches to (a pseudo-terminal) is named on the
// last row, since its path is known only once the program runs.
void draw_attach_path() {
  const pc::LineBackend* backend = port_backend(line_settings.port);
  if (!backend || backend->attach_path().empty()) return;
  std::string text = " Pseudo-terminal : " + backend->attach_path();
  if (!backend->attach_link().empty()) text += " (lien " + backend->attach_link() + ")";
  text = pc::utf8_to_cp437(text + " ");
  const size_t width = companion_path[0] != '\0' ? kAttachWidthBesideRecording : kAttachWidth;
  if (text.size() > width) text.resize(width);
  put_text_at(3, 23, text.c_str(), kFrameAttr);
}

void wait_button_release(uint8_t button) {
  while (mouse_pointer_button_down(button)) pc::wait_for_event(pc::kForever);
}

// A key, or with a mouse the right button (its release gives key code 0).
KeyCode wait_key_or_right_button() {
  for (;;) {
    if (key_waiting()) return get_key();
    if (mouse_pointer_in_use() && mouse_pointer_button_down(kMouseRightButton)) {
      wait_button_release(kMouseRightButton);
      return kRightButtonKey;
    }
    pc::wait_for_event(pc::kForever);
  }
}

}  // namespace

void draw_help_page() {
  draw_box(0, 0, 79, 24, kFrameAttr);
  put_text_at(3, 0, "Zoka Version ", kTitleAttr);
  put_text_at(16, 0, kVersionText, kTitleAttr);
  put_text_at(20, 1, " Fonctions disponibles par la touche ALT ", kHeadingAttr);
  put_text_at(20, 2, (" " + rule(39) + " ").c_str(), kHeadingAttr);
  for (const HelpGroup& group : kGroups) draw_group(group);
  draw_side_column();
  const bool password_line = companion_path[0] != '\0';
  if (password_line) put_text_at(35, 21, "CNTRL-SPACE: Mot de Passe", kFrameAttr);
  put_text_at(35, password_line ? kRecordingRowBelowPrompt : kRecordingRow, kRecordingEntry,
              kFrameAttr);
  put_text_at(35, 22, "- Appuyez sur une touche -", kPromptAttr);
  draw_attach_path();
}

void show_help() {
  save_screen();
  set_cursor_visible(false);
  const bool mouse = mouse_pointer_in_use();
  if (mouse) mouse_pointer_hide();
  draw_help_page();
  const KeyCode key = wait_key_or_right_button();
  set_cursor_visible(true);
  restore_screen();
  if (mouse) mouse_pointer_show();
  dispatch_command(key);
}
