// Copy of the terminal screen to the printer on the Print-Screen key.
#pragma once

// Does nothing unless print_screen_requested is set; clears it when done.
void print_screen();
