// Small until the QNX emulator is built: only its erase attribute exists.
#include "term/qnx.h"

#include "config/config_block.h"

uint8_t qnx_attr = 7;

void qnx_reset_on_select() {
  qnx_attr = config.terminal_attr;
}

void qnx_reset_on_clear() {}
