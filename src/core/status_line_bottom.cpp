// The status line on the last row (TTY, ANSI-BBS, QNX).
#include <cstring>

#include "base/session.h"
#include "base/version.h"
#include "capture/log_file.h"
#include "core/status_line.h"
#include "core/status_line_fields.h"
#include "pc/cp437.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"
#include "term/terminal.h"

namespace {

constexpr uint8_t kModemMinitel = 3;

const char* emulation_name() {
  if (doorway_mode) return "DWAY";
  if (session_state.emulation == Emulation::kAnsi) return "ANSI";
  if (session_state.emulation == Emulation::kQnx) return "QNX";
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

}  // namespace

bool status_shows_call_again = false;

void draw_status_bottom_row() {
  const uint8_t attr = status_line_attr();
  const uint8_t row = screen_state.max_row;
  const int right = screen_state.max_col;
  const int left = screen_state.window_left;
  for (int col = 0; col <= right; ++col) put_status_text(col, row, " ", attr);

  const int version_col = right - static_cast<int>(std::strlen(kVersionText));
  put_status_text(version_col, row, kVersionText, attr);
  // A line that placed its own call and lost it says how to call it again.
  status_shows_call_again = port_line_can_call_again(line_settings.port);
  const char* key_field = doorway_mode              ? "│ ZOKA: ALT= │ "_cp437
                          : status_shows_call_again ? "│Rappel:ALT-G│ "_cp437
                                                    : "│ Aide:ALT-Z │ "_cp437;
  put_status_text(version_col - 15, row, key_field, attr);

  const auto at = [left](int offset) { return static_cast<uint8_t>(left + offset); };
  draw_line_format({at(1), at(6), at(11), at(13), at(15)}, row, attr);
  put_status_text(left + 16, row, "│"_cp437, attr);
  put_status_text(left + 18, row, emulation_name(), attr);
  put_status_text(left + 23, row, "│"_cp437, attr);
  put_status_text(left + 25, row, local_echo ? "HDX │"_cp437 : "FDX │"_cp437, attr);
  put_status_text(left + 31, row, log_text(), attr);
  if (cr_adds_lf) put_status_text(left + 38, row, "CR-->CR+LF │"_cp437, attr);
  if (line_settings.v23_active) put_status_text(left + 50, row, "│ Mode V23"_cp437, attr);
  // Written after the V23 text, which it covers when both apply.
  if (line_settings.modem_type == kModemMinitel)
    put_status_text(left + 49, row, v23_inverted ? "│ Mdm Inv."_cp437 : "│ Mdm Mntl"_cp437, attr);
}
