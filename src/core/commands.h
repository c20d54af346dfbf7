// Command keys: every KeyCode of 256 or more typed in the terminal.
#pragma once
#include <cstdint>

constexpr int16_t kKeyAltP = 1025;
constexpr int16_t kKeyAltX = 1045;

// Runs the command of `key`, then redraws the status line unless the
// program is leaving. An unknown key only redraws.
void dispatch_command(int16_t key);
