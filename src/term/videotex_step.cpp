// The Videotex step (the connection indicator, at most one key and one
// received byte) and the Minitel keyboard on the PC: function keys as SEP
// codes, accented letters as G2 sequences, F3 (page or scroll mode) and F4
// (intensity).

#include "base/session.h"
#include "input/keyboard.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "serial/serial_links.h"
#include "term/step_preamble.h"
#include "term/terminal.h"
#include "term/videotex_page.h"
#include "term/videotex_state.h"

namespace {

constexpr uint8_t kIndicatorAttr = 0x70;
constexpr uint8_t kLastSilentByte = 0x04;  // NUL, SOH, STX, ETX and EOT

void show_connection_indicator() {
  const uint8_t letter = session_state.carrier_seen ? 'C' : 'F';
  uint8_t* cell = videotex_cell(kVideotexLastCol - 1, 0);
  if (!cell || cell[0] == letter) return;
  cell[0] = letter;
  cell[1] = kIndicatorAttr;
}

// Returns true when the key ends the step.
bool handle_key(KeyCode key) {
  if (videotex_translate_key(key)) return true;
  if (key >= 256) {
    run_command_key(key);
    return true;
  }
  if (key >= 128) return false;  // no Minitel code for it
  send_typed_char(static_cast<uint8_t>(key));
  if (local_echo && key > 31) videotex_output(static_cast<uint8_t>(key));
  return false;
}

}  // namespace

void videotex_step() {
  show_connection_indicator();
  if (key_waiting() && handle_key(get_key())) return;
  uint8_t byte;
  if (take_received_byte(byte)) videotex_received_byte(byte);
}

void videotex_received_byte(uint8_t byte) {
  log_received_byte(byte);
  if (byte <= kLastSilentByte) return;
  auto_start_feed(byte);
  videotex_receive(byte);
}

// The Minitel keyboard on the PC: function keys as SEP codes, accented
// letters as G2 sequences, F3 (page or scroll mode) and F4 (intensity).
namespace {

constexpr uint8_t kSep = 0x13;
constexpr uint8_t kSs2 = 0x19;
constexpr KeyCode kKeyCtrlEnter = 10;
constexpr uint8_t kModemHayes = 1;
constexpr uint8_t kBackspace = 0x08;
constexpr KeyCode kKeyF2 = kKeyF1 + 1, kKeyF3 = kKeyF1 + 2, kKeyF4 = kKeyF1 + 3,
                  kKeyF10 = kKeyF1 + 9;

struct SepKey {
  KeyCode key;
  uint8_t letter;
};
constexpr SepKey kSepKeys[] = {
    {kKeyBackspace, 'G'}, {kKeyLeft, 'G'}, {kKeyEnter, 'A'}, {kKeyF1, 'D'},   {kKeyF2, 'C'},
    {kKeyF10, 'I'},       {kKeyHome, 'F'}, {kKeyUp, 'B'},    {kKeyDown, 'H'}, {kKeyDel, 'E'},
};

// CP437 letters and signs typed on the PC, and their G2 codes.
struct G2Key {
  uint8_t cp437;
  char first;
  char second;  // 0: a one-byte code
};
constexpr G2Key kG2Keys[] = {
    {0x85, 'A', 'a'}, {0x83, 'C', 'a'}, {0x84, 'H', 'a'}, {0x82, 'B', 'e'}, {0x8A, 'A', 'e'},
    {0x88, 'C', 'e'}, {0x89, 'H', 'e'}, {0x8C, 'C', 'i'}, {0x8B, 'H', 'i'}, {0x93, 'C', 'o'},
    {0x94, 'H', 'o'}, {0x97, 'A', 'u'}, {0x96, 'C', 'u'}, {0x87, 'K', 'c'}, {0xAB, '=', 0},
    {0xAC, '<', 0},   {0xF1, '1', 0},   {0xF6, '8', 0},   {0xF8, '0', 0},
};

void send(uint8_t byte) {
  port_put(line_settings.port, byte);
}

// A Hayes modem without carrier is in command mode: it reads AT lines, so
// Enter and Backspace go to it as the text keys they are (Envoi and
// Correction mean nothing to it).
bool modem_reads_commands() {
  return line_settings.modem_type == kModemHayes && !port_carrier(line_settings.port);
}

}  // namespace

bool videotex_translate_key(int key) {
  if (modem_reads_commands() && (key == kKeyEnter || key == kKeyBackspace)) {
    send(key == kKeyEnter ? '\r' : kBackspace);
    return true;
  }
  for (const SepKey& k : kSepKeys) {
    if (k.key != key) continue;
    send(kSep);
    send(k.letter);
    return true;
  }
  if (key == kKeyCtrlEnter) {
    send('\r');
    return true;
  }
  if (key == kKeyF3) {
    videotex_page_mode = !videotex_page_mode;
    redraw_status_line();
    return true;
  }
  if (key == kKeyF4) {
    videotex_toggle_intensity();
    return true;
  }
  for (const G2Key& k : kG2Keys) {
    if (k.cp437 != key) continue;
    send(kSs2);
    send(static_cast<uint8_t>(k.first));
    if (k.second) send(static_cast<uint8_t>(k.second));
    if (local_echo) videotex_output(k.cp437);
    return true;
  }
  return false;
}
