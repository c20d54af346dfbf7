// Empty until the clock is built: ALT-N only saves and restores the screen.
#include "capture/clock_screen.h"

void clock_screen() {}
