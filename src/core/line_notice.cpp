#include "core/line_notice.h"

#include <string>

#include "base/session.h"
#include "pc/line_backend.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "term/terminal.h"
#include "term/videotex_page.h"

namespace {

bool hang_up_said = false;

const pc::LineBackend* own_call_line() {
  const pc::LineBackend* backend = port_backend(line_settings.port);
  return backend && backend->calls_again() ? backend : nullptr;
}

// ASCII only, so that every emulation shows it as it is.
void show_line(const std::string& text) {
  for (const char c : "\r\n" + text + "\r\n") {
    const auto byte = static_cast<uint8_t>(c);
    if (session_state.emulation != Emulation::kVideotex)
      screen_sink(byte);
    else if (byte == '\n')
      videotex_start_line();
    else if (byte != '\r')
      videotex_show_char(byte);
  }
}

void say_end(const char* words) {
  const pc::LineBackend* line = own_call_line();
  if (line) show_line(std::string(words) + " (" + line->describe() + ")");
}

}  // namespace

void note_line_hang_up() {
  if (!own_call_line() || !port_carrier(line_settings.port)) return;
  say_end("CONNEXION RACCROCHEE");
  hang_up_said = true;
}

void note_carrier_lost() {
  if (!hang_up_said) say_end("CONNEXION FERMEE PAR LE SERVEUR");
  hang_up_said = false;
}
