// Stand-ins until the batch send and JMODEM are built: each returns
// at once, so their menu entries do nothing.
#include "transfer/batch_protocols.h"

void batch_send(int) {}
void jmodem_send(int) {}
void jmodem_receive(int) {}
