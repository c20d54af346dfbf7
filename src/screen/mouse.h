// The mouse driver (int 33h) as the program uses it: reset at start, the
// pointer set up, and the button handling of the main loop.
#pragma once
#include <cstdint>

extern uint8_t mouse_in_use;  // a mouse driver was found at start

// Resets the driver; true when a mouse is present.
bool mouse_reset();
// Sets mouse_in_use, the text pointer and its limits, shows it.
void mouse_init();
// A button (left or right) is down while the mouse is in use.
bool mouse_any_button();
// Click, drag and the command menu; run by the main loop on a button.
void mouse_poll();
