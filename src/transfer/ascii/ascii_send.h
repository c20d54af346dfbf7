// Sending a text file as if typed: one CR per line end, SUB dropped,
// 7-bit folding, pacing for slow lines and Videotex servers, the remote
// echo kept on the screen.
#pragma once
#include <cstdint>

#include "serial/line_settings.h"
#include "transfer/services.h"

// Sends the open file and closes it. Escape stops it.
void ascii_send(int handle, SendMode mode);

// The pause after a line end at a line speed (the one text sends share).
inline uint16_t ascii_line_end_delay_ms(uint32_t speed) {
  return line_end_pause_ms(speed);
}
