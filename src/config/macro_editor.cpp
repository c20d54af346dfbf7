// Empty until the macro editor is built: ALT-M changes nothing.
#include "config/macro_editor.h"

void edit_macros() {}
