// Applying the settings record to the session: flags, video type, line
// port, then the emulators' part.
#include <cstdlib>

#include "config/config_block.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "screen/screen.h"
#include "serial/kxtel_card.h"
#include "serial/line_settings.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"
#include "sound/music.h"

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

void (*apply_terminal_configuration)() = nullptr;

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
  line_settings.speed = config.baud_rate;
  line_settings.parity = config.parity;
  line_settings.data_bits = config.data_bits;
  line_settings.stop_bits = config.stop_bits;
  line_settings.modem_type = config.modem_type;

  for (int port = 1; port <= 4; ++port)
    port_set_address(port, config.com_ports[port - 1].io_base, config.com_ports[port - 1].irq);
  if (line_settings.modem_type == kModemKxtel) kxtel_setup();

  if (!reopen_line_port()) end_on_port_problem();

  if (apply_terminal_configuration) apply_terminal_configuration();
}
