// The command line and environment words start-up reads: the auxiliary
// switch, the ZOKA switches and COMSPEC. Input: NUL-separated words.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/aux_terminal.h"
#include "core/environment_options.h"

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
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  if (auto aux = parse_aux_switch(argc, argv.data())) {
    if (aux->port < 1 || aux->port > 4 || aux->speed < 1200 || aux->speed > 57600) __builtin_trap();
  }
  apply_zoka_options(words.back().c_str());
  set_shell_path(words.back().c_str());
  return 0;
}
