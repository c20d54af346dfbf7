// Small until the mouse driver model exists: no mouse is ever found, so
// every mouse feature stays off.
#include "screen/mouse.h"

uint8_t mouse_in_use = 0;

bool mouse_reset() {
  return false;
}
void mouse_init() {
  mouse_in_use = 1;
}
bool mouse_any_button() {
  return false;
}
void mouse_poll() {}
