// The mouse cursor taken off the rows a primitive is about to change.
#include "screen/mouse_hooks.h"

MousePointerOff::MousePointerOff(uint8_t first_row, uint8_t last_row) {
  if (!mouse_pointer_shown()) return;
  const uint8_t row = mouse_pointer_row();
  if (row < first_row || row > last_row) return;
  mouse_pointer_hide();
  hidden_ = true;
}

MousePointerOff::~MousePointerOff() {
  if (hidden_) mouse_pointer_show();
}
