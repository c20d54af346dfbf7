// ALT-P: the session's port, speed and character format, changed without
// touching the settings record.
#include <cstdio>

#include "config/value_lists.h"
#include "core/commands_actions.h"
#include "input/keyboard.h"
#include "pc/cp437.h"
#include "screen/screen.h"
#include "serial/line_settings.h"

namespace {

constexpr uint8_t kBoxAttr = 0x1F;
constexpr uint8_t kTitleAttr = 0x70;
constexpr uint8_t kTextAttr = 0x17;
constexpr uint8_t kValueCol = 51;

struct WorkingValues {
  uint8_t port;
  int speed_index;
  uint8_t data_bits;
  uint8_t parity;
  uint8_t stop_bits;
};

int speed_index_of(uint32_t speed) {
  for (int i = 0; i < kSpeedCount; ++i)
    if (kSpeedList[i] == speed) return i;
  return 0;
}

void draw_dialog() {
  draw_box(40, 5, 70, 20, kBoxAttr);
  put_text_at(41, 6, " PARAMETRES DE COMMUNICATION ", kTitleAttr);
  put_text_at(43, 8, "Port   :            (C)", kTextAttr);
  put_text_at(43, 9, "Vitesse:      Bauds (V)", kTextAttr);
  put_text_at(43, 10, "Format :      Bits  (F)", kTextAttr);
  put_text_at(43, 11, "Parité :            (P)"_cp437, kTextAttr);
  put_text_at(43, 12, "Arrêt  :      Bit(s)(A)"_cp437, kTextAttr);
  put_text_at(41, 15, "C,V,F,P,A, modifient valeurs", kTextAttr);
  put_text_at(41, 16, "<Enter> Pour valider choix; ", kTextAttr);
  put_text_at(41, 18, "ESCape sort sans rien changer", kTextAttr);
}

void show_values(const WorkingValues& v) {
  static const char* const kParityNames[3] = {"None (Aucune)", "Odd (Impaire)", "Even( Paire)"};
  char text[16];
  std::snprintf(text, sizeof text, "Com%u", v.port);
  put_text_at(kValueCol, 8, text, kTextAttr);
  put_text_at(kValueCol, 9, "      ", kTextAttr);
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(kSpeedList[v.speed_index]));
  put_text_at(kValueCol, 9, text, kTextAttr);
  std::snprintf(text, sizeof text, "%u", v.data_bits);
  put_text_at(kValueCol, 10, text, kTextAttr);
  // Padded to the longest name, so a shorter one leaves no tail behind.
  std::snprintf(text, sizeof text, "%-13s", kParityNames[v.parity <= 2 ? v.parity : 0]);
  put_text_at(kValueCol, 11, text, kTextAttr);
  std::snprintf(text, sizeof text, "%u", v.stop_bits);
  put_text_at(kValueCol, 12, text, kTextAttr);
}

template <typename T>
T next_in_range(T value, T first, T last) {
  return value >= last || value < first ? first : static_cast<T>(value + 1);
}

}  // namespace

void line_parameters_dialog() {
  WorkingValues v{line_settings.port, speed_index_of(line_settings.speed), line_settings.data_bits,
                  line_settings.parity, line_settings.stop_bits};
  save_screen();
  draw_dialog();
  for (;;) {
    show_values(v);
    const KeyCode key = get_key();
    if (key == kKeyEsc) {
      restore_screen();
      return;
    }
    if (key == kKeyEnter) break;
    switch (key) {
      case 'C':
      case 'c':
        v.port = next_in_range<uint8_t>(v.port, 1, 4);
        break;
      case 'V':
      case 'v':
        v.speed_index = (v.speed_index + 1) % kSpeedCount;
        break;
      case 'P':
      case 'p':
        v.parity = next_in_range<uint8_t>(v.parity, 0, 2);
        break;
      case 'F':
      case 'f':
        v.data_bits = next_in_range<uint8_t>(v.data_bits, 5, 8);
        break;
      case 'A':
      case 'a':
        v.stop_bits = next_in_range<uint8_t>(v.stop_bits, 1, 2);
        break;
      default:
        break;
    }
  }
  line_settings.speed = kSpeedList[v.speed_index];
  line_settings.data_bits = v.data_bits;
  line_settings.parity = v.parity;
  line_settings.stop_bits = v.stop_bits;
  line_settings.port = v.port;
  // As the dialog always did, a port that does not open is not reported
  // here: the status line and the silent line show it.
  reopen_line_port();
  restore_screen();
}
