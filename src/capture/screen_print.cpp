// Small until the printer device exists: the request is taken and dropped,
// so that the main loop does not see it again at every turn.
#include "capture/screen_print.h"

#include "base/session.h"

void print_screen() {
  print_screen_requested = 0;
}
