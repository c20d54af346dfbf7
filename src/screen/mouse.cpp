#include "screen/mouse.h"

#include <cstring>

#include "pc/machine.h"
#include "pc/mouse_driver.h"
#include "screen/screen.h"

uint8_t mouse_in_use = 0;
uint8_t mouse_shown = 0;
uint8_t menu_attr_user = 0x17;
uint8_t menu_attr_builtin = 0x13;
uint8_t menu_attr_selected = 0x4F;
uint8_t menu_attr_box = 0x1F;
uint8_t menu_height = 5;
int16_t menu_last_col = 0;
int16_t menu_last_row = 0;
char block_buffer[kBlockLines][kBlockLineSize] = {};
MouseActions mouse_actions;

namespace {

constexpr uint16_t kUnitsPerCell = 8;
// The pointer: a light green cross on the background of its cell.
constexpr uint16_t kPointerScreenMask = 0x7000;
constexpr uint16_t kPointerCursorMask = 0x0AC5;

}  // namespace

bool mouse_reset() {
  mouse_shown = 0;
  return pc::mouse_fn_reset();
}

void mouse_show() {
  if (mouse_shown) return;
  pc::mouse_fn_show();
  mouse_shown = 1;
}

void mouse_hide() {
  if (!mouse_shown) return;
  pc::mouse_fn_hide();
  mouse_shown = 0;
}

uint8_t mouse_col() {
  return static_cast<uint8_t>(pc::mouse_fn_status().x / kUnitsPerCell);
}

uint8_t mouse_row() {
  return static_cast<uint8_t>(pc::mouse_fn_status().y / kUnitsPerCell);
}

void mouse_move_to(uint8_t col, uint8_t row) {
  pc::mouse_fn_set_position(col * kUnitsPerCell, row * kUnitsPerCell);
}

bool mouse_button_down(uint8_t button) {
  const uint8_t index = button == 2 ? 1 : 0;
  const pc::MouseStatus s = pc::mouse_fn_press_info(index, nullptr);
  return (s.buttons & (button == 2 ? pc::kMouseButtonRight : pc::kMouseButtonLeft)) != 0;
}

// The state alone (function 3): asking for presses here would take a
// click's press before mouse_poll sees it.
bool mouse_any_button() {
  if (!mouse_in_use) return false;
  const pc::MouseStatus s = pc::mouse_fn_status();
  return (s.buttons & (pc::kMouseButtonLeft | pc::kMouseButtonRight)) != 0;
}

void mouse_wait_no_button() {
  while (mouse_button_down(1) || mouse_button_down(2)) pc::wait_for_event(pc::kForever);
}

void mouse_set_limits(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  pc::mouse_fn_horizontal_limits(left * kUnitsPerCell, right * kUnitsPerCell);
  pc::mouse_fn_vertical_limits(top * kUnitsPerCell, bottom * kUnitsPerCell);
}

void mouse_set_text_cursor() {
  pc::mouse_fn_text_cursor(kPointerScreenMask, kPointerCursorMask);
}

void mouse_limit_to_terminal() {
  mouse_set_limits(screen_state.window_left, screen_state.window_top, screen_state.max_col,
                   static_cast<uint8_t>(screen_state.max_row + 1));
}

void mouse_init() {
  mouse_in_use = 1;
  mouse_set_text_cursor();
  mouse_limit_to_terminal();
  mouse_show();
}
