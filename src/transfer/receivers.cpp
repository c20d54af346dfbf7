// The ZOK and ZMODEM receives started by the terminal's detectors. They
// return at once until the protocols are built.
#include "transfer/receivers.h"

void zok_receive() {}

void zmodem_receive(int from_menu) {
  (void)from_menu;
}
