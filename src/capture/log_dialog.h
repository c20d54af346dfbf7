// The session log dialog (ALT-L): open, pause, resume or close the log.
#pragma once

void log_dialog();
