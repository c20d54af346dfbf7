// Empty until the directory is built: ALT-D shows nothing.
#include "serial/dialing_directory.h"

void directory_dialog() {}
