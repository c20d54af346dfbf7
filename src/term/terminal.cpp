// The emulation in use and its dispatch, the emulators' shared flags, what
// every step does with the line (typed characters, received bytes, the
// auxiliary terminal), and the DoorWay notice.
#include "term/terminal.h"

#include <cstring>

#include "base/session.h"
#include "capture/log_file.h"
#include "config/config_block.h"
#include "pc/cell_looks.h"
#include "pc/cp437.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "serial/serial_links.h"
#include "sound/music.h"
#include "term/line_text.h"
#include "term/qnx.h"
#include "term/step_preamble.h"
#include "transfer/ascii/ascii_send.h"

void set_terminal_mode(uint8_t start_terminal) {
  // The looks a Videotex page gave its cells do not outlive the emulation.
  pc::clear_cell_looks();
  const Emulation emulation =
      start_terminal <= 3 ? static_cast<Emulation>(start_terminal) : Emulation::kTty;
  session_state.emulation = emulation;
  screen_state.fill_attr = emulation == Emulation::kQnx ? &qnx_attr : nullptr;
  screen_state.videotex_palette = emulation == Emulation::kVideotex ? 1 : 0;
}

const char* terminal_type_name() {
  return terminal_type_name_of(static_cast<int>(session_state.emulation));
}

const char* terminal_type_name_of(int emulation) {
  constexpr const char* kNames[] = {"DUMB", "ANSI", "MINITEL", "QNX"};
  return kNames[emulation >= 0 && emulation <= 3 ? emulation : 0];
}

void apply_terminal_settings() {
  set_terminal_mode(config.start_terminal <= 3 ? config.start_terminal : 0);
  if (answer_back) {
    std::memcpy(answer_back, config.terminal_id, sizeof config.terminal_id);
    answer_back[sizeof config.terminal_id - 1] = 0;
  }
}

void terminal_step() {
  // The emulation is read again before each turn: a command key inside one
  // step may switch it, and the new emulator then runs in the same call.
  if (session_state.emulation == Emulation::kTty) tty_step();
  if (session_state.emulation == Emulation::kAnsi) ansi_step();
  if (session_state.emulation == Emulation::kVideotex) videotex_step();
  if (session_state.emulation == Emulation::kQnx) qnx_step();
  aux_relay();
}

uint8_t cr_adds_lf = 0;
uint8_t destructive_motion = 1;
uint8_t& insert_mode = screen_state.insert_cursor;
uint8_t doorway_mode = 0;

uint8_t send_typed_char(uint8_t ch) {
  if (line_settings.data_bits < 8) fold_to_ascii(ch);
  if (ch >= 0x80)
    put_typed_in_line_charset(ch);
  else
    port_put(line_settings.port, ch);
  return ch;
}

bool command_or_typed_key(KeyCode key) {
  if (key >= 256) {
    run_command_key(key);
    return true;
  }
  const uint8_t sent = send_typed_char(static_cast<uint8_t>(key));
  if (local_echo) screen_sink(sent);
  return false;
}

void log_received_byte(uint8_t byte) {
  if (log_state == 1) log_byte(byte);
}

void note_received_byte(uint8_t byte) {
  log_received_byte(byte);
  auto_start_feed(byte);
}

namespace {

// An auxiliary terminal named on the line's own port would send every
// received byte straight back to the server and eat the line's input.
bool aux_terminal_active() {
  return session_state.aux_port != 0 && session_state.aux_port != line_settings.port;
}

}  // namespace

void aux_echo_to_terminal(uint8_t byte) {
  if (aux_terminal_active()) port_put(session_state.aux_port, byte);
}

void aux_relay_from_terminal() {
  if (aux_terminal_active() && port_rx_ready(session_state.aux_port))
    port_put(line_settings.port, port_get(session_state.aux_port));
}

namespace {

constexpr uint8_t kNoticeFrameAttr = 12;  // light red
constexpr uint8_t kNoticeTextAttr = 10;   // light green

void draw_notice_box() {
  draw_box(0, 0, 31, 3, kNoticeFrameAttr);
}

}  // namespace

// The box stays until the terminal text covers it.
void show_doorway_on() {
  draw_notice_box();
  put_text_at(2, 1, "Mode terminal DOORWAY actif."_cp437, kNoticeTextAttr);
  put_text_at(2, 2, "Retapez ALT= pour en sortir."_cp437, kNoticeTextAttr);
  effect_open();
}

void show_doorway_off() {
  draw_notice_box();
  put_text_at(2, 2, "Retour au  terminal standard."_cp437, kNoticeTextAttr);
  effect_open();
}
