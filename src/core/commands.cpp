#include "core/commands.h"

#include "core/exit_dialog.h"
#include "core/session.h"
#include "core/status_line.h"
#include "serial/line_settings.h"

void dispatch_command(int16_t key) {
  switch (key) {
    case kKeyAltP:
      line_parameters_dialog();
      break;
    case kKeyAltX:
      exit_dialog();
      break;
    default:
      break;
  }
  if (!quit_requested) draw_status_line();
}
