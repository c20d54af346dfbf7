// A Minitel terminal used as the modem (modem_type 3).
#pragma once

// Start sequence at program start: reset the Minitel, then its start pages.
void minitel_start();
