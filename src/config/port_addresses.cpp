// The port address panel: COM1..COM4 base address typed in hexadecimal,
// IRQ 3 or 4 changed with SPACE.
#include <cstdio>
#include <cstring>

#include "config/config_block.h"
#include "config/config_screen.h"
#include "config/value_lists.h"
#include "input/keyboard.h"
#include "pc/cp437.h"
#include "screen/screen.h"

namespace {

constexpr uint8_t kAddressCol = 16;
constexpr uint8_t kIrqCol = 26;
constexpr int kPorts = 4;

uint8_t row_of(int port) {
  return static_cast<uint8_t>(8 + port);
}

void show_values() {
  for (int k = 0; k < kPorts; ++k) {
    char text[8];
    std::snprintf(text, sizeof text, "%X", config.com_ports[k].io_base);
    put_text_at(kAddressCol, row_of(k), "      ", kAttrDialog);
    put_text_at(kAddressCol, row_of(k), text, kAttrDialog);
    std::snprintf(text, sizeof text, "%u", config.com_ports[k].irq % 10);
    put_text_at(kIrqCol, row_of(k), text, kAttrDialog);
  }
}

void write_hint(const char* first, const char* second) {
  put_text_at(6, 13, first, kAttrDialog);
  put_text_at(6, 14, second, kAttrDialog);
}

// One to three hexadecimal digits, spaces around allowed; anything else
// is not an address.
bool parse_address(const char* text, uint16_t& address) {
  while (*text == ' ') ++text;
  unsigned value = 0;
  int digits = 0;
  for (; *text && *text != ' '; ++text, ++digits) {
    const char c = *text;
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    value = value * 16 + digit;
  }
  while (*text == ' ') ++text;
  if (digits == 0 || *text) return false;
  address = static_cast<uint16_t>(value);
  return true;
}

struct PanelState {
  int port = 0;
  bool on_irq = false;
  bool finished = false;
};

void move(PanelState& s, KeyCode key) {
  if (key == kKeyUp) s.port = previous_wrapped(s.port, kPorts);
  if (key == kKeyDown || (key == kKeyEnter && s.on_irq)) s.port = next_wrapped(s.port, kPorts);
  if (key == kKeyEsc) s.finished = true;
  s.on_irq = false;
}

void edit_address(PanelState& s) {
  write_hint("Del,puis saisie et validation", "de la  valeur  en hexadécimal"_cp437);
  set_cursor_visible(true);
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%X", config.com_ports[s.port].io_base);
  const KeyCode key =
      edit_field(kAddressCol, row_of(s.port), buffer, kAttrHighlight, 3, kEditAtEnd);
  if (key == kKeyEnter) {
    // What is not a hexadecimal number keeps the previous address.
    uint16_t address = config.com_ports[s.port].io_base;
    parse_address(buffer, address);
    config.com_ports[s.port].io_base = address;
    config_dirty = true;
    s.on_irq = true;
  } else {
    move(s, key);
  }
  show_values();
  set_cursor_visible(false);
}

void edit_irq(PanelState& s) {
  write_hint("Changez la valeur en pressant", "     la touche <ESPACE>.     ");
  uint8_t& irq = config.com_ports[s.port].irq;
  for (;;) {
    char digit[4];
    std::snprintf(digit, sizeof digit, "%u", irq % 10);
    put_text_at(kIrqCol, row_of(s.port), digit, kAttrHighlight);
    const KeyCode key = get_key();
    if (key == ' ') {
      irq = irq + 1 > 4 ? 3 : irq + 1;
      config_dirty = true;
    } else if (key == kKeyEnter || key == kKeyDown || key == kKeyUp || key == kKeyEsc) {
      move(s, key);
      show_values();
      return;
    }
  }
}

}  // namespace

void edit_port_addresses() {
  restore_screen();
  save_screen();
  draw_box(5, 5, 35, 15, kAttrDialogBright);
  put_text_at(6, 5, "Ports: ESC sort et enregistre", kAttrHighlight);
  put_text_at(9, 6, " Port  Adresse  IRQ ", kAttrDialogBright);
  const char* const names[] = {" Com1", " Com2", " Com3", " Com4"};
  for (int k = 0; k < kPorts; ++k) put_text_at(9, row_of(k), names[k], kAttrDialogBright);
  show_values();
  PanelState s;
  while (!s.finished) {
    if (s.on_irq)
      edit_irq(s);
    else
      edit_address(s);
  }
}
