// Small until the dialog and the closing screen land: ALT-X leaves at once,
// doing the tidying of a "yes".
#include "core/exit_dialog.h"

#include "core/hooks.h"
#include "core/session.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"

void exit_dialog() {
  if (quit_requested) return;
  port_close(line_settings.port);
  restore_interrupt_hooks();
  quit_requested = 1;
}
