// The companion dialer module ZOKA.DIA, run as a child program on ALT-D.
#pragma once

// True when the module ran and ended with exit status 0; it then left the
// text to show in dial_command_buffer. It runs only when companion_path is
// not empty and the modem is a Hayes.
bool run_companion();
