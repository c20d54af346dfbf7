#include "config/preferences_screen.h"

void edit_preferences() {}
