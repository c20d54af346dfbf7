// The ZOK and ZMODEM receives started by the terminal's detectors.
#include "transfer/receivers.h"

#include "transfer/batch_protocols.h"

void zok_receive() {}

void zmodem_receive(int from_menu) {
  batch_receive(from_menu ? kBatchYmodem : kBatchZmodem);
}
