// The interactive main loop with its carrier watch.
#pragma once
#include <cstdint>

// Turns until session_state.quit_requested is set.
void run_main_loop();

// One carrier watch step of a turn; `grace_turns` is the loop's counter
// of turns still allowed without carrier (10 after a turn with carrier).
void watch_carrier(uint8_t& grace_turns);
