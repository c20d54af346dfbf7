// The QNX record and the resets of the command keys.
#include "term/qnx.h"

#include "config/config_block.h"
#include "screen/screen.h"
#include "term/qnx_state.h"

uint8_t qnx_attr = 7;
QnxState qnx_state;

void qnx_reset_on_select() {
  screen_state.text_attr = config.terminal_attr;
  qnx_attr = config.terminal_attr;
  qnx_state = QnxState{};
  qnx_state.saved_attr = config.terminal_attr;
  screen_state.wrap_mode = 1;
}

void qnx_reset_on_clear() {
  qnx_state.parser_state = 0;
}
