// The zoka program: the host machine is set up here (clock and event loop,
// serial backends, sound, the host terminal), then start-up runs.
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line_call.h"
#include "app/usage.h"
#include "core/startup.h"
#include "host/audio/speaker_output.h"
#include "host/child_program.h"
#include "host/clock.h"
#include "host/event_loop.h"
#include "host/line/backend_factory.h"
#include "host/modem/phonebook_import.h"
#include "host/pc_host.h"
#include "host/print/printers.h"
#include "host/terminal/glyphs.h"
#include "host/terminal/mouse_feed.h"
#include "host/terminal/terminal_frontend.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/host_window.h"
#include "pc/machine.h"
#include "pc/printer.h"
#include "pc/uart.h"
#include "term/terminal.h"

namespace {

// The emulation the command line asks for (-1: the settings').
int command_line_emulation = -1;

// The path of the running executable as the kernel knows it: start-up
// finds the program image and the companion module beside it from there,
// wherever the shell found the program. `first_word` when the kernel
// cannot tell.
std::string executable_path(const char* first_word) {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return first_word ? first_word : "";
  path[length] = 0;
  return path;
}

// DOS standard output on the host's stdout before the screen is taken:
// the program's texts are code page 437, the host terminal reads UTF-8.
void write_cp437_to_host_stdout(const char* text) {
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    // Control codes (newlines above all) are text here, not PC glyphs.
    const char32_t cp = *p < 0x80 ? *p : pc::kCp437ToUnicode[*p];
    host::append_utf8(out, cp);
  }
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
}

void print_error(const std::string& line) {
  if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
}

bool command_line_send_mode(int argc) {
  return argc >= 3;
}

// A printer command or pipe that went away, or a log grown past the
// user's file size limit, is a write that fails and is reported where it
// happened, rather than a signal that ends the program on the spot.
// Children get both signals back at their default (see their spawns).
void ignore_write_signals() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

constexpr uint64_t kReadingPauseUs = 3'000'000;

void pause_for_reading(host::EventLoop& loop) {
  const uint64_t deadline = loop.now_us() + kReadingPauseUs;
  while (loop.now_us() < deadline) loop.run_once(deadline);
}

}  // namespace

int main(int raw_argc, char** raw_argv) {
  ignore_write_signals();
  // An address to call and the start emulation are taken out first; the
  // other words are the program's as they always were.
  const CommandLineCall call =
      take_command_line_call(std::vector<std::string>(raw_argv, raw_argv + raw_argc));
  if (!call.error.empty()) {
    print_error(call.error);
    return 2;
  }
  std::vector<std::string> words = call.words;
  std::vector<char*> word_pointers;
  for (auto& word : words) word_pointers.push_back(word.data());
  word_pointers.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  char** argv = word_pointers.data();

  if (argc >= 2 && std::string_view(argv[1]) == "--import-phonebook") {
    if (argc != 3) {
      print_error(
          "zoka: --import-phonebook : il faut le fichier de la liste, un seul "
          "(zoka --import-phonebook FICHIER)");
      return 2;
    }
    std::string message;
    const bool imported = host::import_phonebook_file(argv[2], message);
    print_error(message);
    return imported ? 0 : 1;
  }
  const std::string info = info_option(argc, argv);
  if (info == "--help") {
    std::fputs(usage_text().c_str(), stdout);
    return 0;
  }
  if (info == "--version") {
    std::fputs(version_text().c_str(), stdout);
    return 0;
  }
  if (const std::string unknown = unknown_option_text(argc, argv); !unknown.empty()) {
    print_error(unknown);
    return 2;
  }

  host::RealClock clock;
  host::EventLoop loop(clock);
  host::PcHost pc_host(loop);
  pc::set_host(&pc_host);
  pc::set_stdout_writer(write_cp437_to_host_stdout);

  // Said before the screen is taken, so that the lines stay readable. A
  // session goes on without a port that failed (unless it is the line
  // port): it waits first, as for the auxiliary switch's line, so that the
  // line can be read.
  // Lines opened now may be asked their terminal type before start-up has
  // chosen the emulation: an rlogin opening names the one the command line
  // asks for, a telnet answer waits for the choice.
  command_line_emulation = call.emulation;
  pc::set_server_terminal_type([]() -> const char* {
    return command_line_emulation >= 0 ? terminal_type_name_of(command_line_emulation) : nullptr;
  });
  host::PortBackends backends;
  const std::vector<std::string> port_failures = backends.attach_from_environment(loop);
  for (const std::string& line : port_failures) print_error(line);
  if (!port_failures.empty() && !command_line_send_mode(argc) && isatty(STDOUT_FILENO))
    pause_for_reading(loop);
  // The address is called now, before the screen is taken (an ssh line may
  // ask its password), and given the line port once the settings name it.
  std::unique_ptr<pc::LineBackend> called_line;
  int called_port = 0;
  if (!call.line_value.empty()) {
    std::string error;
    called_line = host::open_line_value(loop, call.line_value, error);
    if (!called_line) {
      print_error("zoka: " + call.line_value + ": " + error);
      return 1;
    }
  }
  set_session_start({call.emulation, [&](int port) {
                       if (!called_line) return false;
                       pc::uart(port).attach(called_line.get());
                       called_port = port;
                       return true;
                     }});
  std::string audio_error;
  auto speaker = host::audio::SpeakerOutputs::open_from_environment(&audio_error);
  print_error(audio_error);

  host::TerminalFrontend frontend(loop, {});
  std::string frontend_error;
  const bool on_terminal = frontend.start(frontend_error);
  if (!on_terminal) {
    // Sending files from a script needs no screen; a session does.
    if (!command_line_send_mode(argc)) {
      if (const int status = check_aux_switch_syntax(argc, argv); status != 0) return status;
      print_error("zoka: " + frontend_error);
      return 1;
    }
  } else {
    host::attach_mouse(frontend);
  }
  host::install_child_runner(loop, on_terminal ? &frontend : nullptr);
  const std::unique_ptr<pc::PrinterDevice> printer = host::printer_from_environment();
  pc::set_printer(printer.get());

  // program_path is the executable the kernel started, not the first word.
  std::vector<std::string> program_words(argv, argv + argc);
  if (!program_words.empty()) program_words[0] = executable_path(argv[0]);
  std::vector<char*> program_argv;
  for (auto& word : program_words) program_argv.push_back(word.data());
  program_argv.push_back(nullptr);

  const int status = zoka_main(argc, program_argv.data());
  pc::dos_run_exit_handlers();
  if (called_port != 0 && pc::uart(called_port).backend() == called_line.get())
    pc::uart(called_port).attach(nullptr);
  frontend.stop();
  speaker->finish_opening();
  print_error(startup_failure_line());
  speaker.reset();
  pc::set_printer(nullptr);
  pc::set_host(nullptr);
  return status;
}
