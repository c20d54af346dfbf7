// Calling a directory entry and dialing a number typed by hand: the line
// is reopened with the call's settings and DTR pulsed, then the modem of
// the session dials.
#include "serial/directory_call.h"

#include <cstring>

#include "base/timing.h"
#include "config/config_block.h"
#include "config/speed_field.h"
#include "input/keyboard.h"
#include "pc/cp437.h"
#include "screen/mouse_hooks.h"
#include "screen/screen.h"
#include "serial/dialing_directory.h"
#include "serial/kxtel_card.h"
#include "serial/line_settings.h"
#include "serial/minitel_modem.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"
#include "serial/serial_links.h"

namespace {

constexpr uint8_t kModemKxtel = 2;
constexpr uint8_t kModemMinitel = 3;
constexpr uint16_t kDtrPulseMs = 200;
constexpr uint16_t kReopenPauseMs = 100;
constexpr uint16_t kBeforeDialMs = 500;
constexpr uint16_t kKxtelV23Speed = 75;
constexpr uint8_t kAttrManual = 0x2F;
constexpr uint8_t kAttrTitle = 0x70;
constexpr uint8_t kManualMaxLength = kManualNumberSize - 1;
// ALT-T, ALT-A, ALT-V, ALT-Q: the emulations in the order of the entries'
// terminal field.
constexpr KeyCode kEmulationKeys[4] = {1020, 1030, 1047, 1016};
// As long as the terminal's own identity, which start-up allocates it for.
constexpr size_t kAnswerBackBytes = sizeof config.terminal_id;

// Bounded copies of the entry's text slots, which need no NUL.
template <size_t N>
struct SlotText {
  explicit SlotText(const char (&slot)[N]) {
    std::memcpy(text, slot, N);
    text[N] = '\0';
  }
  char text[N + 1];
};

void pulse_dtr() {
  port_set_dtr(line_settings.port, false);
  delay_ms(kDtrPulseMs);
  port_set_dtr(line_settings.port, true);
  delay_ms(kDtrPulseMs);
}

void reset_emulator_attributes() {
  screen_state.text_attr = kAttrPlain;
}

void set_answer_back(const char* text, size_t size) {
  if (!answer_back) return;
  const size_t length = strnlen(text, size < kAnswerBackBytes ? size : kAnswerBackBytes - 1);
  std::memcpy(answer_back, text, length);
  answer_back[length] = '\0';
}

void take_entry_line_settings(const DirectoryEntry& entry) {
  line_settings.speed = speed_of_field(entry.baud_rate);
  line_settings.parity = entry.parity;
  line_settings.data_bits = entry.data_bits;
  line_settings.stop_bits = entry.stop_bits;
  line_settings.v23_active = entry.v23_mode;
  if (line_settings.modem_type == kModemKxtel && entry.v23_mode)
    line_settings.speed = kKxtelV23Speed;
  if (line_settings.modem_type == kModemMinitel) {
    line_settings.speed = 1200;
    line_settings.parity = 2;
    line_settings.data_bits = 7;
    line_settings.stop_bits = 1;
  }
}

}  // namespace

char manual_number[kManualNumberSize] = {};

void give_mouse_whole_screen() {
  if (!mouse_pointer_in_use()) return;
  mouse_pointer_set_limits(0, 0, screen_state.max_col, screen_state.max_row);
  mouse_pointer_show();
}

void call_directory_entry(int index) {
  const DirectoryEntry& entry = config.directory[index];
  set_cursor_visible(true);
  give_mouse_whole_screen();
  if (port_is_open(line_settings.port)) port_close(line_settings.port);
  take_entry_line_settings(entry);
  reopen_line_port();
  pulse_dtr();
  reset_emulator_attributes();
  restore_screen();
  set_cursor_visible(true);
  run_command_key(kEmulationKeys[entry.terminal <= 3 ? entry.terminal : 0]);
  if (entry.enq_id[0] != '\0')
    set_answer_back(entry.enq_id, sizeof entry.enq_id);
  else
    set_answer_back(config.terminal_id, sizeof config.terminal_id);

  const SlotText number(entry.number);
  if (line_settings.modem_type == kModemMinitel) {
    minitel_dial(number.text);
    return;
  }
  if (line_settings.modem_type == kModemKxtel) {
    kxtel_dial(config.dial_prefix, number.text);
  } else {
    send_command_string(entry.v23_mode ? config.v23_string : config.normal_mode_string);
    save_screen();
    set_cursor_visible(false);
    delay_ms(kBeforeDialMs);
    dial_and_wait(SlotText(entry.name).text, config.dial_prefix, number.text);
    restore_screen();
  }
  set_cursor_visible(true);
}

void manual_dial() {
  draw_box(20, 10, 51, 14, kAttrManual);
  put_text_at(30, 10, "Numéro à Composer"_cp437, kAttrTitle);
  put_text_at(21, 12, "> ", kAttrManual);
  const KeyCode key = edit_field(22, 12, manual_number, kAttrManual, kManualMaxLength, kEditAtEnd);
  if (key == kKeyEsc || manual_number[0] == '\0') return;

  set_answer_back(config.terminal_id, sizeof config.terminal_id);
  if (port_is_open(line_settings.port)) port_close(line_settings.port);
  delay_ms(kReopenPauseMs);
  reopen_line_port();
  pulse_dtr();
  reset_emulator_attributes();
  if (line_settings.modem_type == kModemMinitel) {
    minitel_dial(manual_number);
  } else if (line_settings.modem_type == kModemKxtel) {
    set_cursor_visible(false);
    kxtel_dial(config.dial_prefix, manual_number);
  } else {
    dial_and_wait("(Inconnu)", config.dial_prefix, manual_number);
  }
  set_cursor_visible(true);
}
