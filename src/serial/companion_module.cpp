// run_companion: the block filled in a mapping shared with the module,
// the module run with the line port closed and the screen saved, what it
// changed taken back when it ends with status 0, the port reopened.
#include "serial/companion_module.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/session.h"
#include "config/config_block.h"
#include "config/speed_field.h"
#include "pc/dos_program.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "serial/companion_block.h"
#include "serial/line_settings.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"
#include "serial/serial_links.h"
#include "sound/music.h"

namespace {

constexpr uint8_t kModemHayes = 1;
// ALT-T, ALT-A, ALT-V, ALT-Q in the order of the emulation field; ALT-F.
constexpr KeyCode kEmulationKeys[4] = {1020, 1030, 1047, 1016};
constexpr KeyCode kStatusLineKey = 1033;
constexpr size_t kTextSlot = 41;

CompanionSession session_now() {
  const ScreenState& screen = screen_state;
  const int port = line_settings.port;
  CompanionSession s{};
  s.colour = screen.colour_active;
  s.sound_effects = sound_effects_active;
  s.ansi_music = ansi_music_active;
  s.extended_rows = screen.big_font;
  s.monochrome = screen.mono_display;
  s.mouse = mouse_in_use;
  s.port = line_settings.port;
  s.parity = line_settings.parity;
  s.data_bits = line_settings.data_bits;
  s.stop_bits = line_settings.stop_bits;
  s.v23 = line_settings.v23_active;
  s.speed = speed_field(line_settings.speed);
  s.dial_prefix = config.dial_prefix;
  s.v23_string = config.v23_string;
  s.normal_mode_string = config.normal_mode_string;
  s.right_col = screen.max_col;
  s.last_row = screen.max_row;
  s.left_col = screen.window_left;
  s.top_row = screen.window_top;
  s.status_hidden = screen.status_hidden;
  s.port_base = port_base_address(port);
  s.port_irq = static_cast<uint8_t>(port_irq(port));
  s.emulation = static_cast<uint8_t>(session_state.emulation);
  s.kept_value = companion_kept_value;
  s.connect_wait = config.connect_wait;
  s.redial_pause = config.redial_pause;
  return s;
}

// A text the module may have left in a slot of the mapping, without
// trusting it to end.
void copy_back(char* to, const uint8_t* from, size_t size) {
  std::memcpy(to, from, size - 1);
  to[size - 1] = '\0';
}

void take_back(const CompanionSession& before, const CompanionSession& after) {
  line_settings.speed = speed_of_field(after.speed);
  line_settings.parity = after.parity;
  line_settings.data_bits = after.data_bits;
  line_settings.stop_bits = after.stop_bits;
  line_settings.v23_active = after.v23;
  ansi_music_active = after.ansi_music;
  companion_kept_value = after.kept_value;
  if (!serial_links.command_key) return;
  if (after.emulation != before.emulation && after.emulation <= 3)
    run_command_key(kEmulationKeys[after.emulation]);
  if ((after.status_hidden != 0) != (screen_state.status_hidden != 0) &&
      session_state.emulation != Emulation::kVideotex)
    run_command_key(kStatusLineKey);
}

}  // namespace

uint32_t companion_kept_value = 0;

bool run_companion() {
  if (companion_path[0] == '\0' || line_settings.modem_type != kModemHayes) return false;
  pc::SharedMemory memory(kCompanionMappingSize);
  if (!memory.ok()) return false;
  dial_command_buffer[0] = '\0';
  const CompanionSession before = session_now();
  const size_t video_bytes = size_t{screen_state.max_col + 1u} * (screen_state.max_row + 1u) * 2;
  fill_companion_mapping(memory.data(), before, answer_back, config.terminal_id, password_text,
                         screen_state.video_memory, video_bytes);
  // The descriptor of the mapping, then the block's segment and offset in it.
  const std::vector<std::string> args = {std::to_string(memory.fd()), "0", "0"};

  port_close(line_settings.port);
  save_screen();
  if (serial_links.around_child_program) serial_links.around_child_program(true);
  const pc::ProgramRun run = pc::dos_exec_program(companion_path, args, memory.fd());
  if (serial_links.around_child_program) serial_links.around_child_program(false);
  restore_screen();

  const bool ok = run.started && run.status == 0;
  if (run.started) {
    // The module wrote these in place, whatever its status.
    if (answer_back) copy_back(answer_back, memory.data() + kAreaAnswerBack, kTextSlot);
    copy_back(password_text, memory.data() + kAreaPassword, sizeof password_text);
  }
  if (ok) {
    copy_back(dial_command_buffer, memory.data() + kAreaDialCommand, kDialCommandSize);
    CompanionSession after = before;
    read_companion_block(memory.data(), after);
    take_back(before, after);
  }
  reopen_line_port();
  redraw_status_line();
  return ok;
}
