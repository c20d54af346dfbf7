// The upload and download protocol menus (PgUp, PgDn).
#pragma once

void send_protocol_menu();
void receive_protocol_menu();
