// Download receivers started by the terminal's auto-start detectors.
#pragma once

void zok_receive();  // zok_receive.cpp
void zmodem_receive(int from_menu);
