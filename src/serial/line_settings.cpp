// The session's line settings, the speed table, the password and
// answer-back texts; applying the settings record to the session; sending a
// configured text with its escapes.
#include "serial/line_settings.h"

#include <cstdlib>
#include <cstring>

#include "base/fold_ascii.h"
#include "base/timing.h"
#include "config/config_block.h"
#include "config/speed_field.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "screen/screen.h"
#include "serial/kxtel_card.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"
#include "serial/serial_links.h"
#include "sound/music.h"

LineSettings line_settings{};
char* answer_back = nullptr;
uint8_t local_echo = 0;

// A placeholder sentence of 27 characters (CP437: 0x82 is 'é') until the
// companion dialer module writes the password of the service called.
char password_text[41] = "Mot de passe non configur\x82.";
static_assert(sizeof("Mot de passe non configur\x82.") - 1 == 27);

uint16_t line_end_pause_ms(uint32_t speed) {
  switch (speed) {
    case 75:
      return 500;
    case 300:
      return 300;
    case 1200:
      return 150;
    case 2400:
      return 100;
    case 9600:
      return 50;
    default:
      return 10;
  }
}

// Applying the settings record to the session: flags, video type, line
// port, then the emulators' part.
namespace {

constexpr uint16_t kTxQueueBytes = 4096;
constexpr uint16_t kRxQueueBytes = 10240;
constexpr uint8_t kModemHayes = 1;
constexpr uint8_t kModemKxtel = 2;
constexpr uint8_t kVideoVga = 2;
constexpr int kPortProblemStatus = 1;

bool valid_port(int port) {
  return port >= 1 && port <= 4;
}

bool line_has_carrier() {
  return valid_port(line_settings.port) && port_is_open(line_settings.port) &&
         port_carrier(line_settings.port);
}

[[noreturn]] void end_on_port_problem() {
  pc::dos_write_stdout("Problème de gestion port série... ?"_cp437);
  pc::dos_write_stdout("\n");
  pc::dos_run_exit_handlers();
  std::exit(kPortProblemStatus);
}

}  // namespace

bool reopen_line_port() {
  const int port = line_settings.port;
  if (!valid_port(port)) return false;
  if (port_is_open(port)) port_close(port);
  if (!port_open(port, line_settings.speed, line_settings.parity, line_settings.data_bits,
                 line_settings.stop_bits, kTxQueueBytes, kRxQueueBytes))
    return false;
  if (config.modem_type == kModemHayes) setup_flow_control(port);
  return true;
}

void apply_configuration() {
  ansi_music_active = config.ansi_music;
  if (screen_state.colour_active) screen_state.colour_active = config.colour_display;
  sound_effects_active = config.sound_effects;

  if (screen_state.detected_video != 0) config.video_card = screen_state.detected_video;
  if (config.screen_lines == 28 && config.video_card != kVideoVga) config.screen_lines = 25;
  screen_state.video_card = config.video_card;
  screen_state.bell_mode = config.bell_mode;

  // A call in progress keeps its port, speed, format, modem and emulation.
  if (line_has_carrier()) return;

  v23_inverted = 0;
  line_settings.v23_active = 0;
  if (valid_port(line_settings.port) && port_is_open(line_settings.port))
    port_close(line_settings.port);

  line_settings.port = config.port_number;
  line_settings.speed = speed_of_field(config.baud_rate);
  line_settings.parity = config.parity;
  line_settings.data_bits = config.data_bits;
  line_settings.stop_bits = config.stop_bits;
  line_settings.modem_type = config.modem_type;

  for (int port = 1; port <= 4; ++port)
    port_set_address(port, config.com_ports[port - 1].io_base, config.com_ports[port - 1].irq);
  if (line_settings.modem_type == kModemKxtel) kxtel_setup();

  if (!reopen_line_port()) end_on_port_problem();

  if (serial_links.apply_terminal_configuration) serial_links.apply_terminal_configuration();
}

// Sending a configured text with its escapes: '~' waits half a second,
// '^' + 'A'..']' sends a control code, "^&" sends the password text.
namespace {

constexpr uint16_t kPauseMs = 500;
constexpr uint16_t kCharacterGapMs = 10;

void send_text(const char* text, bool inside_password) {
  for (const char* p = text; *p;) {
    if (*p == '~') {
      delay_ms(kPauseMs);
      ++p;
      continue;
    }
    delay_ms(kCharacterGapMs);
    if (*p == '^') {
      const char next = p[1];
      if (next == 0) return;
      if (next >= 'A' && next <= ']') {
        port_put(line_settings.port, static_cast<uint8_t>(next - 0x40));
        p += 2;
      } else if (next == '&' && !inside_password) {
        // A copy, so a password written without its NUL cannot run on.
        char password[sizeof password_text];
        std::memcpy(password, password_text, sizeof password);
        password[sizeof password - 1] = 0;
        send_text(password, true);
        p += 2;
      } else {
        ++p;  // the caret is dropped; what follows is an ordinary character
      }
      continue;
    }
    auto byte = static_cast<uint8_t>(*p);
    if (line_settings.data_bits < 8) fold_to_ascii(byte);
    port_put(line_settings.port, byte);
    ++p;
  }
}

}  // namespace

void send_command_string(const char* text) {
  if (text) send_text(text, false);
}
