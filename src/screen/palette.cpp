// Palette register 6 switched to the Videotex colour and back.
#include "pc/video.h"
#include "screen/screen.h"

constexpr uint8_t kPaletteRegister = 6;
constexpr uint8_t kVideotexValue = 0x26;
constexpr uint8_t kNormalValue = 0x14;

void videotex_palette_on() {
  if (!screen_state.colour_active) return;
  pc::bios_set_palette_register(kPaletteRegister, kVideotexValue);
  screen_state.palette_changed = 1;
}

void videotex_palette_off() {
  if (!screen_state.palette_changed) return;
  pc::bios_set_palette_register(kPaletteRegister, kNormalValue);
  screen_state.palette_changed = 0;
}
