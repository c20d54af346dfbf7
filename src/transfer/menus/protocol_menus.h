// The upload and download protocol menus (PgUp, PgDn).
#pragma once

void send_protocol_menu();
void receive_protocol_menu();

// "Les Protocoles de la famille X-Modem..." with three beeps and a pause.
void eight_bit_notice();
