// Session log of received bytes.
#pragma once
#include <cstdint>

extern uint8_t log_state;  // 0 closed, 1 recording, 2 paused
void log_byte(uint8_t byte);
