// Empty until the transfer menus are built: PgUp and PgDn open nothing.
#include "transfer/protocol_menus.h"

void send_protocol_menu() {}
void receive_protocol_menu() {}
