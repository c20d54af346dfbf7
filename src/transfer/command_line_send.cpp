// Small until the send protocols land: the command word is recognised and
// nothing is sent yet.
#include "transfer/command_line_send.h"

#include <cctype>
#include <cstring>

namespace {

bool same_word(const char* argument, const char* capitals) {
  for (; *argument && *capitals; ++argument, ++capitals)
    if (std::toupper(static_cast<unsigned char>(*argument)) != *capitals) return false;
  return *argument == 0 && *capitals == 0;
}

}  // namespace

int command_line_send(int argc, char** argv) {
  if (argc < 2 || !same_word(argv[1], "SEND")) return -1;
  return 0;
}
