// Empty until the shell is built: ALT-J runs nothing.
#include "capture/dos_shell.h"

void dos_shell() {}
