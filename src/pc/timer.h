// 8253/8254 programmable interval timer (ports 40h-43h) and the BIOS tick
// counter. Channel 0 stays at the standard 18.2 Hz; its count can be
// latched and read. Channel 2 drives the speaker through port 61h
// (see speaker.h). The tick count at 0040:006C follows the clock (ticks
// since local midnight) and is refreshed at every service point.
#pragma once
#include <cstdint>

namespace pc {

void update_bios_ticks();  // refresh 0040:006C from the clock

// Channel 2 reload value last programmed (0 means 65536).
uint16_t pit_channel2_reload();

}  // namespace pc
