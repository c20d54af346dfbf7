// Empty until the dialog is built: ALT-L leaves the log as it is.
#include "capture/log_dialog.h"

void log_dialog() {}
