#include "config/port_addresses.h"

void edit_port_addresses() {}
