#include "core/status_line.h"

#include "base/session.h"
#include "core/status_line_fields.h"
#include "screen/screen.h"
#include "term/terminal.h"

uint8_t& status_hidden = screen_state.status_hidden;

uint8_t status_line_attr() {
  if (screen_state.mono_display || !screen_state.colour_active) return 0x70;
  return session_state.emulation == Emulation::kVideotex ? 0x30 : 0x47;
}

void draw_status_line() {
  if (session_state.emulation == Emulation::kVideotex) {
    draw_status_videotex_panel();
    return;
  }
  if (status_hidden) return;
  draw_status_bottom_row();
}
