// Empty until the viewer is built: ALT-U leaves the screen as it is.
#include "capture/backlog_viewer.h"

void backlog_viewer() {}
