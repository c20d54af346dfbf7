// The command line and environment words start-up reads: the address to
// call and the start emulation, the auxiliary switch, the ZOKA switches and
// COMSPEC. Input: NUL-separated words.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line_call.h"
#include "core/aux_terminal.h"
#include "core/environment_options.h"
#include "host/line/backend_factory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words{"zoka"};
  std::string word;
  for (size_t i = 0; i < size && words.size() < 8; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  words.push_back(word);
  const CommandLineCall call = take_command_line_call(words);
  if (call.words.size() > words.size() || call.words.empty() || call.emulation < -1 ||
      call.emulation > 3)
    __builtin_trap();
  // What it takes for a line is a line value the factory reads (or turns
  // down with a reason).
  if (!call.line_value.empty()) {
    const host::ParsedBackend parsed = host::parse_backend_value(call.line_value);
    if (!parsed.choice && parsed.error.empty()) __builtin_trap();
  }
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  if (auto aux = parse_aux_switch(argc, argv.data())) {
    if (aux->port < 1 || aux->port > 4 || aux->speed < 1200 || aux->speed > 230400)
      __builtin_trap();
  }
  apply_zoka_options(words.back().c_str());
  set_shell_path(words.back().c_str());
  return 0;
}
