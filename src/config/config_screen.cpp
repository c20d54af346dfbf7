// Empty until the configuration screens are built: ALT-S changes nothing,
// so nothing is applied or written.
#include "config/config_screen.h"

void show_config_screen() {}
void show_config_values() {}
void edit_config() {}
