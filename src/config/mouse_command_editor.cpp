#include "config/mouse_command_editor.h"

void edit_mouse_commands() {}
