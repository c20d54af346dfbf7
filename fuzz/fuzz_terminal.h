// What the terminal fuzz targets set up alike: the emulated PC on the
// jumping host, COM1 on the fuzz line, opened as a line port at 9600 8N1
// with the default settings, the back-log ready.
#pragma once
#include <cstdlib>

#include "capture/backlog.h"
#include "sound/music.h"
#include "config/config_block.h"
#include "fuzz_machine.h"
#include "pc/uart.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "term/terminal.h"

namespace fuzz {

inline void start_terminal_machine(JumpingHost& host, FuzzLine& line) {
  static char answer_back_text[41] = "ZOKA";
  pc::set_host(&host);
  config = default_config();
  sound_effects_active = 0;
  pc::uart(1).attach(&line);
  line_settings = LineSettings{1, 9600, 0, 8, 1, 1, 0};
  if (!port_open(1, 9600, 0, 8, 1, 4096, 10240)) std::abort();
  backlog_init();
  answer_back = answer_back_text;
}

}  // namespace fuzz
