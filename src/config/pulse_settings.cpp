#include "config/pulse_settings.h"

void edit_pulse_settings() {}
