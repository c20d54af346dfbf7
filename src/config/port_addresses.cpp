// Empty until the port address panel is built.
#include "config/port_addresses.h"

void show_port_address_panel() {}
