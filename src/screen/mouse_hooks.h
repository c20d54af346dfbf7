// What the screen layer needs of the mouse, one hook per need, each
// forwarded to the driver calls of screen/mouse.h.
#pragma once
#include <cstdint>

constexpr uint8_t kMouseLeftButton = 1;
constexpr uint8_t kMouseRightButton = 2;

bool mouse_pointer_in_use();  // a mouse driver was found at start
bool mouse_pointer_shown();   // in use and its cursor is on screen
uint8_t mouse_pointer_row();
bool mouse_pointer_on_row(uint8_t row);  // shown, on that row
uint8_t mouse_pointer_col();
void mouse_pointer_hide();
void mouse_pointer_show();
void mouse_pointer_set_limits(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void mouse_pointer_move_to(uint8_t col, uint8_t row);
bool mouse_pointer_button_down(uint8_t button);

// Takes the mouse cursor off the screen for the life of the guard when it
// is shown on one of the rows first_row..last_row, and puts it back after.
class MousePointerOff {
 public:
  MousePointerOff(uint8_t first_row = 0, uint8_t last_row = 255);
  ~MousePointerOff();
  MousePointerOff(const MousePointerOff&) = delete;
  MousePointerOff& operator=(const MousePointerOff&) = delete;

 private:
  bool hidden_ = false;
};
