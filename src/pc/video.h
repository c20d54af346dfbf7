// Text video memory and the video BIOS subset (int 10h) of a VGA adapter:
// mode get/set, ROM fonts that give 25/28/50 rows, cursor position and
// shape, scrolling of rectangles, palette registers, the teletype output.
// Front-ends read the memory and the state to draw it on the host.
#pragma once
#include <cstdint>

namespace pc {

constexpr uint32_t kVideoRamBytes = 0x8000;

// The text memory at B800:0000 (colour modes) or B000:0000 (mode 7). This
// VGA decodes both windows onto the same 32 KB; any other segment gives
// nullptr.
uint8_t* video_segment(uint16_t segment);

struct VideoState {
  uint8_t mode = 3;
  uint8_t columns = 80;
  uint8_t rows = 25;
  uint8_t char_height = 16;  // scan lines of the loaded font
  uint8_t cursor_col = 0;
  uint8_t cursor_row = 0;
  uint8_t cursor_start = 6;  // 0x20 bit: hidden
  uint8_t cursor_end = 7;
  uint8_t palette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                         0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  uint8_t overscan = 0;  // palette register 11h (border)
};
const VideoState& video_state();
uint8_t* video_memory();  // memory of the current mode

// The default palette register values of the colour text modes.
extern const uint8_t kDefaultPalette[16];

// int 10h
uint8_t bios_get_video_mode();                            // AH=0Fh
void bios_set_video_mode(uint8_t mode);                   // AH=00h: 0-3, 7; bit 7 keeps memory
void bios_load_rom_font(uint8_t subfunction);             // AX=11xxh: 11h 8x14, 12h 8x8, 14h 8x16
void bios_set_cursor_shape(uint8_t start, uint8_t end);   // AH=01h
void bios_set_cursor_position(uint8_t col, uint8_t row);  // AH=02h, page 0
void bios_scroll_up(uint8_t lines, uint8_t attr, uint8_t left, uint8_t top, uint8_t right,
                    uint8_t bottom);  // AH=06h (0 lines: clear)
void bios_scroll_down(uint8_t lines, uint8_t attr, uint8_t left, uint8_t top, uint8_t right,
                      uint8_t bottom);                       // AH=07h
void bios_set_palette_register(uint8_t reg, uint8_t value);  // AX=1000h
void bios_teletype(uint8_t character);                       // AH=0Eh, page 0

}  // namespace pc
