// The ZMODEM receive started by the terminal's detector (the ZOK one is in
// zok_receive.cpp).
#include "transfer/receivers.h"

#include "transfer/batch/batch_protocols.h"

void zmodem_receive(int from_menu) {
  batch_receive(from_menu ? kBatchYmodem : kBatchZmodem);
}
