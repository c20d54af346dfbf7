// A settings record as the executable may hold it (damaged, hand-made or
// from another build), applied to a session as start-up applies it: the
// switches, the line port and its format, the row mode, the emulation and
// its settings; then the status line, and a terminal session on the line
// with the bytes that follow the record. Nothing may crash or divide by
// zero, and the screen stays consistent. The line port is kept to one
// with a UART: a record naming a port without one ends the program at
// start, by design.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "config/config_block.h"
#include "config/config_store.h"
#include "core/status_line.h"
#include "fuzz_machine.h"
#include "fuzz_terminal.h"
#include "pc/uart.h"
#include "pc/video.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "serial/serial_links.h"
#include "sound/music.h"
#include "term/terminal.h"

namespace {

fuzz::JumpingHost host;
fuzz::FuzzLine lines[4] = {fuzz::FuzzLine(64), fuzz::FuzzLine(64), fuzz::FuzzLine(64),
                           fuzz::FuzzLine(64)};
constexpr PortSetting kStandardPorts[4] = {{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}};
constexpr uint8_t kModemKxtel = 2;

void no_download() {}

void start_machine() {
  fuzz::start_terminal_machine(host, lines[0]);
  port_close(1);
  for (int port = 1; port <= 4; ++port) pc::uart(port).attach(&lines[port - 1]);
  serial_links.apply_terminal_configuration = apply_terminal_settings;
  zok_detector.action = no_download;
  zmodem_detector.action = no_download;
}

constexpr fuzz::FuzzKey kKeys[] = {{0x1E, 'a'}, {0x1C, '\r'}, {0x48, 0}, {0x3B, 0}};

void check_screen() {
  const ScreenState& s = screen_state;
  if (s.cursor_col > s.max_col || s.cursor_row > s.max_row) std::abort();
  if (s.scroll_top > s.bottom_row || s.bottom_row > s.max_row) std::abort();
  if (s.scroll_left > s.right_margin || s.right_margin > s.max_col) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (start_machine(), true);
  (void)started;
  if (size < sizeof(ConfigBlock) + 2) return 0;
  std::memcpy(&config, data, sizeof(ConfigBlock));
  const int port = 1 + config.port_number % 4;
  config.port_number = static_cast<uint8_t>(port);
  config.com_ports[port - 1] = kStandardPorts[port - 1];
  // The KxTel card's UART sits where its backend moves it, which this
  // machine has not: the port would not be found either.
  if (config.modem_type == kModemKxtel) config.modem_type = 1;

  pc::bios_set_video_mode(3);
  screen_state = ScreenState{};
  detect_video();
  set_terminal_mode(0);
  apply_configuration();
  select_row_mode(config.screen_lines);
  clear_screen(config.terminal_attr);
  draw_status_line();
  check_screen();

  fuzz::FuzzLine& line = lines[port - 1];
  host.begin_run(4096);  // Ctrl-X and Esc then end whatever still waits
  fuzz::run_terminal_input(line, data + sizeof(ConfigBlock), size - sizeof(ConfigBlock), kKeys,
                           terminal_step, check_screen, port);
  host.begin_run(0);
  line.load(nullptr, 0);
  port_close(port);
  for (int p = 1; p <= 4; ++p)
    port_set_address(p, kStandardPorts[p - 1].io_base, kStandardPorts[p - 1].irq);
  tune_background = 0;
  return 0;
}
