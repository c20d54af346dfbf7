#include "core/startup.h"

#include <new>
#include <string>
#include <vector>

#include "base/session.h"
#include "base/timing.h"
#include "capture/backlog.h"
#include "config/config_block.h"
#include "config/config_store.h"
#include "core/aux_terminal.h"
#include "core/closing_screen.h"
#include "core/commands.h"
#include "core/environment_options.h"
#include "core/hooks.h"
#include "core/layer_links.h"
#include "core/main_loop.h"
#include "core/start_screen.h"
#include "core/status_line.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/dos_files.h"
#include "pc/host_window.h"
#include "pc/line_question.h"
#include "pc/video.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "serial/companion_module.h"
#include "serial/line_settings.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"
#include "sound/music.h"
#include "term/terminal.h"
#include "term/videotex_page.h"
#include "transfer/menus/command_line_send.h"

namespace {

constexpr int kStatusOk = 0;
constexpr int kStatusOldDos = 1;
constexpr int kStatusBadSwitch = 2;
constexpr int kStatusNoMemory = 255;  // main's -1
constexpr int kStatusNoRecord = 1;
constexpr uint16_t kStartPauseMs = 100;
constexpr uint8_t kModemKxTel = 2;

const char* const kStartTune = "T120o3 L8  FD16 P16 C16 P16 <A+.";

int fail(const char* message, int status) {
  pc::dos_write_stdout(message);
  return status;
}

bool allocate_session_buffers() {
  if (!log_write_buffer) log_write_buffer = new (std::nothrow) uint8_t[kLogWriteBufferSize];
  if (!answer_back) answer_back = new (std::nothrow) char[kAnswerBackSize];
  if (!log_write_buffer || !answer_back) return false;
  answer_back[0] = 0;
  dial_command_buffer[0] = 0;
  return true;
}

std::string failure_line;
SessionStart session_start;
bool line_from_command_line = false;

// The send's status is the program's.
int run_command_line_send(int argc, char** argv) {
  session_state.command_line_mode = 1;
  goto_xy(0, 24);
  const int status = command_line_send(argc, argv);
  port_close(line_settings.port);
  restore_interrupt_hooks();
  return status < 0 ? kStatusOk : status;
}

void run_interactive_session(int argc) {
  if (session_state.emulation == Emulation::kVideotex) {
    draw_videotex_keyboard_frame();
    show_start_screen(kVideotexLeftCol, screen_state.vtx_top_row + 1);
    goto_xy(kVideotexLeftCol, screen_state.vtx_top_row + 22);
  } else {
    show_start_screen(0, 0);
    goto_xy(0, 21);
  }
  start_greeting(screen_state.video_memory ? screen_state.video_memory : pc::video_memory());
  draw_status_line();
  if (argc == 1 && !line_from_command_line && config.modem_type != kModemKxTel) initialise_modem();
  if (config.start_end_music) play_tune(kStartTune);
  // From now on a line asks its questions (ssh host key, password) in a
  // window of the program.
  pc::set_line_questions_answered(true);
  run_main_loop();
  pc::set_line_questions_answered(false);
}

}  // namespace

int check_aux_switch_syntax(int argc, char** argv) {
  if (!is_aux_switch(argc, argv) || parse_aux_switch(argc, argv)) return kStatusOk;
  return fail("Erreur de syntaxe dans la commande de port auxiliaire\n", kStatusBadSwitch);
}

void set_session_start(SessionStart start) {
  session_start = std::move(start);
}

const std::string& startup_failure_line() {
  return failure_line;
}

int zoka_main(int argc, char** argv) {
  failure_line.clear();
  session_state = SessionState{.emulation = session_state.emulation};
  link_layers();
  delay_ms(kStartPauseMs);
  if (pc::dos_major_version() < 3)
    return fail(
        "Désolé! Ce programme nécessite une version DOS\n3.0 ou supérieure pour "
        "fonctionner... Bye!\n"_cp437,
        kStatusOldDos);
  if (!allocate_session_buffers()) return fail("Manque mémoire."_cp437, kStatusNoMemory);

  if (!set_program_paths(argc > 0 ? argv[0] : ""))
    return fail("Manque mémoire."_cp437, kStatusNoMemory);
  find_companion_module();

  if (const int status = check_aux_switch_syntax(argc, argv); status != kStatusOk) return status;
  if (const auto aux = parse_aux_switch(argc, argv)) {
    if (!open_aux_terminal(*aux))
      return fail("Le port auxiliaire ne peut pas être ouvert\n"_cp437, kStatusBadSwitch);
    argc = 1;
  }

  if (!backlog_allocate())
    return fail("Pas assez de mémoire pour allouer le buffer\nde BackLog...           Bye !",
                kStatusBadSwitch);

  detect_video();
  // The record is applied once loaded (which opens the line port). An
  // unreadable record is all zeros: going on would open port 0 at 0 bauds.
  // Copies of the program left by a save that was killed midway.
  pc::dos_remove_rewrite_leftovers(program_path);
  const ConfigLoadResult loaded = load_config();
  if (!loaded.ok) {
    failure_line = loaded.message;
    return kStatusNoRecord;
  }
  const std::vector<uint8_t>& closing = loaded_closing_block();
  load_closing_screen(closing.data(), closing.size());
  apply_configuration();
  select_row_mode(config.screen_lines);
  line_from_command_line =
      session_start.attach_line && session_start.attach_line(line_settings.port);
  if (session_start.emulation >= 0)
    set_terminal_mode(static_cast<uint8_t>(session_start.emulation));
  pc::set_server_terminal_type(terminal_type_name);

  install_interrupt_hooks();
  clear_screen(config.terminal_attr);
  set_shell_path(pc::dos_getenv("COMSPEC"));
  apply_zoka_options(pc::dos_getenv("ZOKA"));
  if (mouse_reset()) mouse_init();

  if (argc >= 3) return run_command_line_send(argc, argv);
  run_interactive_session(argc);
  return kStatusOk;
}
