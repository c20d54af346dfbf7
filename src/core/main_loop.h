// The interactive main loop with its carrier watch.
#pragma once
#include <cstdint>

// Turns until quit_requested is set.
void run_main_loop();

// One carrier watch step of a turn; `grace_turns` is the loop's counter
// of turns still allowed without carrier (10 after a turn with carrier).
void watch_carrier(uint8_t& grace_turns);

// A Part that needs the loop to turn again at a given time although no key
// or byte arrives (a tune playing in the background, say) asks for it here;
// an idle loop otherwise sleeps until the next host event.
void request_main_loop_wakeup(uint64_t deadline_us);
