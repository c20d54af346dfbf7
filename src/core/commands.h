// Command keys: every KeyCode of 256 or more typed in the terminal.
#pragma once
#include <cstdint>

void dispatch_command(int16_t key);
