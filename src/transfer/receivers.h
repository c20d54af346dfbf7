// Download receivers started by the terminal's auto-start detectors.
#pragma once

void zok_receive();
void zmodem_receive(int from_menu);
