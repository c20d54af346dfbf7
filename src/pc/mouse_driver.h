// The mouse driver behind interrupt 33h, in the text modes: a position in
// driver units (8 per character cell), the button state, the limits, the
// show counter and the software text cursor. The host feeds it the
// reports of its pointing device; a front-end draws the pointer over its
// cell when it is shown.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc {

constexpr uint8_t kMouseButtonLeft = 0x01;
constexpr uint8_t kMouseButtonRight = 0x02;
constexpr uint8_t kMouseButtonMiddle = 0x04;

// --- host side
// A pointing device is attached (the driver answers a reset) or not.
void mouse_driver_attach(bool present);
// The front-end's mouse reporting, switched on when the program resets the
// driver and off when it is detached.
void set_mouse_reporting_hook(void (*hook)(bool on));
// One report: the pointer on cell (col, row) with these buttons down.
// Reports wait in a bounded queue; a release is held back until the
// program has asked for the button's presses (function 5) once since the
// press, so that a click
// whose press and release come in the same read is never lost.
constexpr size_t kMouseReportQueueSize = 32;
void mouse_report(uint16_t col, uint16_t row, uint8_t buttons);

// --- int 33h
// Function 0: true (with the number of buttons) when a mouse is there;
// the pointer is hidden, centred and free over the whole screen.
bool mouse_fn_reset(uint8_t* button_count = nullptr);
void mouse_fn_show();  // function 1: the show counter up (shown at 0)
void mouse_fn_hide();  // function 2: the show counter down
struct MouseStatus {
  uint8_t buttons = 0;
  uint16_t x = 0;
  uint16_t y = 0;
};
MouseStatus mouse_fn_status();                       // function 3
void mouse_fn_set_position(uint16_t x, uint16_t y);  // function 4
// Function 5: the state now, and the presses of `button` (0 left, 1 right)
// counted since the last call for it.
MouseStatus mouse_fn_press_info(uint8_t button, uint16_t* presses);
void mouse_fn_horizontal_limits(uint16_t min_x, uint16_t max_x);  // function 7
void mouse_fn_vertical_limits(uint16_t min_y, uint16_t max_y);    // function 8
// Function 10, software cursor: the cell under the pointer is shown as
// (cell AND screen_mask) XOR cursor_mask, cell = attribute << 8 | char.
void mouse_fn_text_cursor(uint16_t screen_mask, uint16_t cursor_mask);

// --- front-end side
// The pointer is drawn once the device has reported: until the user moves
// the host's mouse, the driver's idea of its place is only a guess.
struct MousePointerCell {
  bool shown = false;
  uint8_t col = 0;
  uint8_t row = 0;
  uint16_t screen_mask = 0x77FF;
  uint16_t cursor_mask = 0x7700;
};
MousePointerCell mouse_pointer_cell();

}  // namespace pc
