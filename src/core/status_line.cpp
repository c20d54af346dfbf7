#include "core/status_line.h"

#include <cstdio>
#include <cstring>

#include "capture/log_file.h"
#include "core/version.h"
#include "pc/cp437.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "term/terminal.h"

uint8_t status_hidden = 0;

namespace {

constexpr uint8_t kModemMinitel = 3;

char parity_letter(uint8_t parity) {
  switch (parity) {
    case 1:
      return 'O';
    case 2:
      return 'E';
    default:
      return 'N';
  }
}

const char* emulation_name() {
  if (doorway_mode) return "DWAY";
  if (mode_ansi) return "ANSI";
  if (mode_qnx) return "QNX";
  return "TTY";
}

const char* log_text() {
  switch (log_state) {
    case 1:
      return " LOG │"_cp437;
    case 2:
      return "Pause│"_cp437;
    default:
      return "    │"_cp437;
  }
}

void draw_bottom_row() {
  const uint8_t attr = status_line_attr();
  const uint8_t row = screen_state.max_row;
  const uint8_t right = screen_state.max_col;
  const uint8_t left = screen_state.window_left;
  for (uint8_t col = 0; col <= right; ++col) put_text_at(col, row, " ", attr);

  const int version_col = right - static_cast<int>(std::strlen(kVersionText));
  put_text_at(static_cast<uint8_t>(version_col), row, kVersionText, attr);
  put_text_at(static_cast<uint8_t>(version_col - 15), row,
              doorway_mode ? "│ ZOKA: ALT= │ "_cp437 : "│ Aide:ALT-Z │ "_cp437, attr);

  char text[16];
  std::snprintf(text, sizeof text, "Com%d", line_settings.port);
  put_text_at(left + 1, row, text, attr);
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(line_settings.speed));
  put_text_at(left + 6, row, text, attr);
  std::snprintf(text, sizeof text, "%c", parity_letter(line_settings.parity));
  put_text_at(left + 11, row, text, attr);
  std::snprintf(text, sizeof text, "%d", line_settings.data_bits);
  put_text_at(left + 13, row, text, attr);
  std::snprintf(text, sizeof text, "%d", line_settings.stop_bits);
  put_text_at(left + 15, row, text, attr);
  put_text_at(left + 16, row, "│"_cp437, attr);
  put_text_at(left + 18, row, emulation_name(), attr);
  put_text_at(left + 23, row, "│"_cp437, attr);
  put_text_at(left + 25, row, local_echo ? "HDX │"_cp437 : "FDX │"_cp437, attr);
  put_text_at(left + 31, row, log_text(), attr);
  if (cr_adds_lf) put_text_at(left + 38, row, "CR-->CR+LF │"_cp437, attr);
  if (line_settings.v23_active) put_text_at(left + 50, row, "│ Mode V23"_cp437, attr);
  if (line_settings.modem_type == kModemMinitel)
    put_text_at(left + 49, row, "│ Mdm Mntl"_cp437, attr);
}

}  // namespace

uint8_t status_line_attr() {
  if (screen_state.mono_display || !screen_state.colour_active) return 0x70;
  return mode_videotex ? 0x30 : 0x47;
}

void draw_status_line() {
  // The Videotex side panel comes with the Videotex emulator.
  if (mode_videotex) return;
  if (status_hidden) return;
  draw_bottom_row();
}
