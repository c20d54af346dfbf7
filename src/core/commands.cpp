#include "core/commands.h"

#include "core/exit_dialog.h"
#include "core/session.h"
#include "core/status_line.h"

void dispatch_command(int16_t key) {
  switch (key) {
    case kKeyAltX:
      exit_dialog();
      break;
    default:
      break;
  }
  if (!quit_requested) draw_status_line();
}
