// Placeholders until the mouse driver exists: no cursor to hide, no
// button down.
#include "screen/mouse_hooks.h"

#include "screen/mouse.h"

bool mouse_pointer_in_use() {
  return mouse_in_use != 0;
}
bool mouse_pointer_shown() {
  return false;
}
uint8_t mouse_pointer_row() {
  return 0;
}
uint8_t mouse_pointer_col() {
  return 0;
}
void mouse_pointer_hide() {}
void mouse_pointer_show() {}
void mouse_pointer_set_limits(uint8_t, uint8_t, uint8_t, uint8_t) {}
void mouse_pointer_move_to(uint8_t, uint8_t) {}
bool mouse_pointer_button_down(uint8_t) {
  return false;
}
