// The QNX step until that emulator is built: the TTY step stands in so
// that keys and received bytes keep flowing in that mode.
#include "term/terminal.h"

void qnx_step() {
  tty_step();
}
