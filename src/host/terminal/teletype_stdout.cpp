#include "host/terminal/teletype_stdout.h"

#include <cstdint>

#include "pc/video.h"

namespace host {

void teletype_stdout_writer(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text == '\n') pc::bios_teletype('\r');
    pc::bios_teletype(static_cast<uint8_t>(*text));
  }
}

}  // namespace host
