// What the ZOK send and receive share besides the line codec.
#pragma once
#include <cstdint>

// Characters per second assumed before the first packet: 87 on a 75-baud
// V23 line, otherwise speed / 300 * 21.
int32_t zok_speed_estimate();
// The text at "Verif. :" for a level (the sender writes "CRC" for level 1,
// the receiver "CRC ").
const char* zok_level_text(int level, bool sender);
