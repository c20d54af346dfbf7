// Where the Videotex page sits on the PC screen, and the Minitel keyboard
// help window drawn around it when the emulation starts.
#pragma once
#include <cstdint>

constexpr uint8_t kVideotexLeftCol = 19;
constexpr uint8_t kVideotexRightCol = 58;

void draw_videotex_keyboard_frame();
