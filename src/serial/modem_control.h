// Modem control and V23 switching, and the KxTel card line reset.
#pragma once

void initialise_modem();
void server_inversion_request();
void kxtel_line_reset();
