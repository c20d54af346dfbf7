// Stand-ins until JMODEM is built: each returns
// at once, so their menu entries do nothing.
#include "transfer/batch_protocols.h"

void jmodem_send(int) {}
void jmodem_receive(int) {}
