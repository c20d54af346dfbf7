// Keyboard controller (port 60h scan code, 61h acknowledge, IRQ 1) and the
// BIOS keyboard services (int 16h) with the shift flags at 0040:0017.
// The host front-end turns terminal input into key events; each event is
// delivered at a service point as IRQ 1 through vector 09h, whose default
// handler (the BIOS) stores the (character, scan code) pair in the BIOS
// buffer. A hook installed on vector 09h sees the scan code first.
#pragma once
#include <cstdint>

namespace pc {

// Shift flag bits (0040:0017).
constexpr uint8_t kShiftRight = 0x01;
constexpr uint8_t kShiftLeft = 0x02;
constexpr uint8_t kShiftCtrl = 0x04;
constexpr uint8_t kShiftAlt = 0x08;
constexpr uint8_t kShiftScrollLock = 0x10;
constexpr uint8_t kShiftNumLock = 0x20;
constexpr uint8_t kShiftCapsLock = 0x40;
constexpr uint8_t kShiftInsert = 0x80;

// Host side: one key press. Queued (bounded); delivered at service points.
void keyboard_event(uint8_t scan_code, uint8_t character, uint8_t shift_flags);
void deliver_key_events();

// The BIOS int 9 handler (the vector's initial value).
void bios_keyboard_interrupt();

// int 16h
bool bios_key_available();   // AH=01h; pumps the host when the buffer is empty
uint16_t bios_read_key();    // AH=00h; waits; (scan << 8) | character
uint8_t bios_shift_flags();  // AH=02h

}  // namespace pc
