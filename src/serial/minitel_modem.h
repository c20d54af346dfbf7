// A Minitel terminal used as the modem (modem_type 3): commanded with its
// protocol sequences on the peripheral socket, with short pages on its
// own screen while it dials. Pulse dialing makes it drop and take the
// line once per pulse.
#pragma once
#include <cstddef>
#include <cstdint>

// Start sequence at program start: reset, then the start page and the
// banner when minitel_init_pages is set.
void minitel_start();
// Releases the line and resets the Minitel.
void minitel_hang_up();
// The Minitel's own dialer, or pulses when dial_prefix holds 'p' or 'P'.
void minitel_dial(const char* number);
// ALT-I: reverses the V23 channel or puts it back.
void minitel_toggle_reverse();
// n times: one received byte (if any) discarded, then 120 ms.
void minitel_drain(int n);

// The start page shown on the Minitel's screen (Videotex codes).
constexpr size_t kMinitelStartPageSize = 838;
const uint8_t* minitel_start_page();
