// The Videotex page: what the command keys and the status line use of the
// Videotex emulator.
// Where the page sits on the PC screen, and the Minitel keyboard help window
// drawn around it when the emulation starts.
#pragma once
#include <cstdint>

// 1 "Mode Page" (text wraps from the last row to row 1), 0 "Mode Rouleau"
// (the page scrolls).
extern uint8_t videotex_page_mode;

// FF: rows 1-24 of the page blank in attribute 7, the cursor at row 1,
// left column, colours, sizes, mosaic and inverse back to their start.
void videotex_clear_page();

// Writes one character at the cursor as a received one would be (with
// the sizes, colours and advance rules).
void videotex_show_char(uint8_t ch);
// CR LF as received: the start of the next row (in page mode, row 1 after
// the last).
void videotex_start_line();

// The emulator back to its start: parser, sizes, colours and page mode;
// the page cleared.
void videotex_reset();

// One byte taken from the line: logged, then (bytes 0-4 excepted) shown to
// the download detectors and interpreted.
void videotex_received_byte(uint8_t byte);

// Where the Videotex page sits on the PC screen, and the Minitel keyboard
// help window drawn around it when the emulation starts.
constexpr uint8_t kVideotexLeftCol = 19;
constexpr uint8_t kVideotexRightCol = 58;

void draw_videotex_keyboard_frame();
