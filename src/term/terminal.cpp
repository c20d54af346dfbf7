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
#include "serial/modem_control.h"
#include "serial/port_driver.h"
#include "sound/music.h"
#include "term/line_text.h"
#include "term/qnx.h"
#include "term/step_preamble.h"
#include "transfer/ascii/ascii_send.h"

uint8_t mode_tty = 1;
uint8_t mode_ansi = 0;
uint8_t mode_videotex = 0;
uint8_t mode_qnx = 0;

void set_terminal_mode(uint8_t start_terminal) {
  mode_tty = mode_ansi = mode_videotex = mode_qnx = 0;
  // The looks a Videotex page gave its cells do not outlive the emulation.
  pc::clear_cell_looks();
  switch (start_terminal) {
    case 1:
      mode_ansi = 1;
      break;
    case 2:
      mode_videotex = 1;
      break;
    case 3:
      mode_qnx = 1;
      break;
    default:
      mode_tty = 1;
      break;
  }
  screen_state.fill_attr = mode_qnx ? &qnx_attr : nullptr;
  screen_state.videotex_palette = mode_videotex;
  ascii_echo_step = terminal_step;
  ascii_videotex_mode = &mode_videotex;
}

const char* terminal_type_name() {
  if (mode_ansi) return "ANSI";
  if (mode_videotex) return "MINITEL";
  if (mode_qnx) return "QNX";
  return "DUMB";
}

void apply_terminal_settings() {
  set_terminal_mode(config.start_terminal <= 3 ? config.start_terminal : 0);
  if (answer_back) {
    std::memcpy(answer_back, config.terminal_id, sizeof config.terminal_id);
    answer_back[sizeof config.terminal_id - 1] = 0;
  }
}

void terminal_step() {
  // Each flag is read when its turn comes: a command key inside one step may
  // switch the emulation, and the new emulator then runs in the same call.
  if (mode_tty) tty_step();
  if (mode_ansi) ansi_step();
  if (mode_videotex) videotex_step();
  if (mode_qnx) qnx_step();
  aux_relay();
}

uint8_t cr_adds_lf = 0;
uint8_t destructive_motion = 1;
uint8_t& insert_mode = screen_state.insert_cursor;
uint8_t doorway_mode = 0;

void (*redraw_status_line)() = nullptr;
const uint8_t* carrier_flag = nullptr;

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
