// The companion dialer module ZOKA.DIA, run as a child program on ALT-D.
#pragma once
#include <cstdint>

// True when the module ran and ended with exit status 0; it then left the
// text to show in dial_command_buffer. It runs only when companion_path is
// not empty and the modem is a Hayes.
bool run_companion();

// The 32-bit value kept for the module from one run to the next.
extern uint32_t companion_kept_value;
