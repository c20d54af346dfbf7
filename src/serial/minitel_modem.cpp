// Placeholder until the Minitel-as-modem module is built: the Minitel is
// left as it is (it has no AT command set to receive the modem string).
#include "serial/minitel_modem.h"

void minitel_start() {}
