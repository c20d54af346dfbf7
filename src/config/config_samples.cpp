// Sample settings of our own: every directory entry and macro works with
// the built-in modem (ATDT followed by host[:port]), either towards a
// local test server or towards a long-standing public telnet service.
#include "config/config_samples.h"

#include <cstring>

#include "config/config_text.h"
#include "pc/cp437.h"

namespace {

struct SampleEntry {
  const char* name;
  const char* number;
  bool videotex;
};

// Three Videotex services first, then the bulletin boards; the empty
// entries at the end keep the usual BBS line settings for the user.
constexpr SampleEntry kDirectory[16] = {
    {"Minitel local", "localhost:3615", true},
    {"Annuaire local", "localhost:3611", true},
    {"Videotex test", "127.0.0.1:3614", true},
    {"BBS local", "localhost:2323", false},
    {"BBS local bis", "localhost:2424", false},
    {"Echo local", "localhost:7", false},
    {"Telehack", "telehack.com", false},
    {"SDF Unix", "sdf.org", false},
    {"NetHack", "nethack.alt.org", false},
    {"BatMUD", "bat.org", false},
    {"", "", false},
    {"", "", false},
    {"", "", false},
    {"", "", false},
    {"", "", false},
    {"", "", false},
};

const char* const kMacros[10] = {
    "Bonjour à tous !^M"_cp437,
    "Merci et à bientôt !^M"_cp437,
    "ATZ^M",
    "ATI^M",
    "AT&V^M",
    "ATDTlocalhost:2323^M",
    "~~~+++~~~ATH0^M",
    "^&^M",
    "G^M",
    "Zoka, terminal pour BBS et Minitel.^M",
};

// Labels of the built-in mouse menu, in menu order.
const char* const kBuiltInLabels[kBuiltInMouseCommands] = {
    "APPEL   ", "RACCROCH", "FIN     ", "LOG     ", "CLS     ", "AIDE    ", "BACK    ", "ECRAN   ",
    "TTY     ", "ANSI    ", "QNX     ", "MINITEL ", "HEURE   ", "SYSTEME ", "Bloc txt", "reconfig",
};

struct SampleCommand {
  const char* label;  // exactly 8 characters
  const char* text;
};

// Answers most BBS doors understand.
constexpr SampleCommand kUserCommands[] = {
    {"Oui (Y) ", "Y^M"},
    {"Non (N) ", "N^M"},
    {"Quitter ", "Q^M"},
    {"Entree  ", "^M"},
};

}  // namespace

void fill_sample_directory(ConfigBlock& block) {
  for (int i = 0; i < 16; ++i) {
    DirectoryEntry& e = block.directory[i];
    std::memset(&e, 0, sizeof e);
    set_config_text(e.name, kDirectory[i].name);
    set_config_text(e.number, kDirectory[i].number);
    if (kDirectory[i].videotex) {
      e.baud_rate = 1200;
      e.parity = 2;
      e.data_bits = 7;
      e.v23_mode = 1;
      e.terminal = 2;
    } else {
      e.baud_rate = 2400;
      e.parity = 0;
      e.data_bits = 8;
      e.v23_mode = 0;
      e.terminal = 1;
    }
    e.stop_bits = 1;
  }
}

void fill_sample_macros(ConfigBlock& block) {
  for (int k = 0; k < 10; ++k) set_config_text(block.macros[k], kMacros[k]);
}

void fill_mouse_commands(ConfigBlock& block) {
  constexpr int kSamples = sizeof kUserCommands / sizeof kUserCommands[0];
  for (int i = 0; i < 32; ++i) {
    MouseCommand& m = block.mouse_commands[i];
    std::memset(&m, 0, sizeof m);
    if (i < kBuiltInMouseCommands) {
      set_config_text(m.label, kBuiltInLabels[i]);
    } else if (i - kBuiltInMouseCommands < kSamples) {
      set_config_text(m.label, kUserCommands[i - kBuiltInMouseCommands].label);
      set_config_text(m.text, kUserCommands[i - kBuiltInMouseCommands].text);
    } else {
      std::memset(m.label, kFreeMouseSlotChar, 8);
    }
  }
}
