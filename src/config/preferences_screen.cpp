// The user preferences, reached from the last row of the configuration
// screen: twelve values changed with SPACE, + and -, T and F.
#include <cstdio>
#include <cstring>

#include "config/config_block.h"
#include "config/config_screen.h"
#include "config/value_lists.h"
#include "input/keyboard.h"
#include "pc/cp437.h"
#include "screen/screen.h"
#include "sound/music.h"

namespace {

constexpr uint8_t kValueCol = 27;
constexpr uint8_t kFirstRow = 3;
constexpr int kCount = 12;
constexpr int kConnectWait = 9;
constexpr int kRedialPause = 10;
constexpr int kTerminalColours = 11;
constexpr uint8_t kHintRow = 16;
constexpr uint8_t kArrowAttr = 0x1E;

const char* const kLabels[kCount] = {
    "Effets Sonores      :", "Musique début/fin   :"_cp437, "Musique  ANSI-BBS   :",
    "Pages Minitel d'init:", "ZOK :Trans. Reprise :",       "Zmodem:     Reprise :",
    "Affichage Couleurs  :", "Cloche:Image ou Son :",       "Contrôle de flux    :"_cp437,
    "Attente  Connexion  :", "Entre chaque essai  :",       "Affichage Terminal  :",
};

const char* const kToggleHint = "Espace Bascule l'option - ESC enregistre et sort.";

uint8_t* switch_of(int index) {
  ConfigBlock& c = config;
  uint8_t* const switches[] = {&c.sound_effects,      &c.start_end_music, &c.ansi_music,
                               &c.minitel_init_pages, &c.zok_resume,      &c.zmodem_resume,
                               &c.colour_display,     &c.bell_mode};
  return switches[index];
}

void value_text(int index, char* out, size_t size) {
  if (index < 7) {
    std::snprintf(out, size, "%s", *switch_of(index) ? " Oui " : " Non ");
  } else if (index == 7) {
    std::snprintf(out, size, "%s", config.bell_mode ? " Flash " : " Beeps ");
  } else if (index == 8) {
    const char* const flows[] = {" Aucun    ", " CTS Seul ", " RTS/CTS  "};
    std::snprintf(out, size, "%s", config.flow_control < 3 ? flows[config.flow_control] : flows[0]);
  } else {
    // Padded to the widest count, so 0 after 255 leaves no digits behind.
    const uint8_t value = index == kConnectWait ? config.connect_wait : config.redial_pause;
    char number[8];
    std::snprintf(number, sizeof number, " %u ", value);
    std::snprintf(out, size, "%-5s", number);
  }
}

void show_terminal_colours(bool current) {
  const uint8_t row = kFirstRow + kTerminalColours;
  put_text_at(kValueCol, row, current ? "\x10" : " ", current ? kArrowAttr : kAttrDialog);
  put_text_at(kValueCol + 1, row, " Couleurs par défaut "_cp437, config.terminal_attr);
  put_text_at(kValueCol + 22, row, current ? "\x11" : " ", current ? kArrowAttr : kAttrDialog);
}

void show_values(int current) {
  for (int i = 0; i < kCount; ++i) {
    if (i == kTerminalColours) {
      show_terminal_colours(current == i);
      continue;
    }
    char text[16];
    value_text(i, text, sizeof text);
    put_text_at(kValueCol, kFirstRow + i, text, i == current ? kAttrHighlight : kAttrDialog);
  }
}

void write_hint_on_entry(int index) {
  if (index == 0 || index == kRedialPause) put_text_at(5, kHintRow, kToggleHint, kAttrDialogBright);
  if (index == kConnectWait || index == kRedialPause)
    put_text_at(5, kHintRow, "+ et - Changent Valeurs", kAttrDialogBright);
  if (index == kTerminalColours)
    put_text_at(5, kHintRow, "T change la couleur du Texte, F celle du Fond.   ",
                kAttrDialogBright);
}

// The key changed the current value: true.
bool change_value(int index, KeyCode key) {
  ConfigBlock& c = config;
  if (index < 8) {
    if (key != ' ') return false;
    uint8_t* value = switch_of(index);
    *value = *value ? 0 : 1;
  } else if (index == 8) {
    if (key != ' ') return false;
    c.flow_control = next_in_range(c.flow_control, 0, 2);
  } else if (index == kConnectWait || index == kRedialPause) {
    uint8_t& value = index == kConnectWait ? c.connect_wait : c.redial_pause;
    if (key == '+')
      ++value;
    else if (key == '-')
      --value;
    else
      return false;
  } else {
    uint8_t& attr = c.terminal_attr;
    if (key == 'T' || key == 't')
      attr = static_cast<uint8_t>((attr & 0xF0) | ((attr + 1) & 0x0F));
    else if (key == 'F' || key == 'f')
      attr = static_cast<uint8_t>((attr & 0x8F) | ((attr + 0x10) & 0x70));
    else
      return false;
  }
  config_dirty = true;
  return true;
}

void bring_switches_in_line() {
  screen_state.colour_active = screen_state.mono_display ? 0 : config.colour_display;
  sound_effects_active = config.sound_effects;
  ansi_music_active = config.ansi_music;
}

}  // namespace

void edit_preferences() {
  // Drawn over the terminal screen, not over the configuration screen.
  restore_screen();
  save_screen();
  draw_box(0, 0, 67, 17, kAttrDialogBright);
  put_text_at(10, 1, "  Préférences Utilisateur     "_cp437, kAttrHighlight);
  put_text_at(40, 1, "\x18\x19", kAttrHighlight);
  put_text_at(42, 1, " Changent d'option    ", kAttrHighlight);
  for (int i = 0; i < kCount; ++i) put_text_at(5, kFirstRow + i, kLabels[i], kAttrDialog);
  put_text_at(5, kHintRow, kToggleHint, kAttrDialogBright);

  int index = 0;
  int entered = -1;
  for (;;) {
    if (index != entered) {
      write_hint_on_entry(index);
      entered = index;
    }
    show_values(index);
    const KeyCode key = get_key();
    if (key == kKeyEsc) break;
    if (key == kKeyEnter || key == kKeyDown)
      index = next_wrapped(index, kCount);
    else if (key == kKeyUp)
      index = previous_wrapped(index, kCount);
    else
      change_value(index, key);
  }
  show_values(-1);
  bring_switches_in_line();
}
