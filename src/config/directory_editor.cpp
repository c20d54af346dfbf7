#include "config/directory_editor.h"

void edit_directory() {}
