// The Videotex and QNX steps until those emulators are built: the TTY step
// stands in so that keys and received bytes keep flowing in those modes.
#include "term/terminal.h"

void videotex_step() {
  tty_step();
}
void qnx_step() {
  tty_step();
}
