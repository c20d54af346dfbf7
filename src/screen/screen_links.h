// What the mouse of screen/ does beyond the screen, set at start by
// core/layer_links.cpp. Null: nothing runs, the menu's labels are empty.
#pragma once
#include <cstdint>

struct ScreenLinks {
  void (*send_text)(const char* text) = nullptr;  // with the '^' and '~' escapes
  void (*send_byte)(uint8_t byte) = nullptr;
  void (*block_selected)() = nullptr;  // the block menu
  void (*run_menu_entry)(int entry) = nullptr;
  const char* (*menu_label)(int entry) = nullptr;  // 8 characters
};
inline ScreenLinks screen_links;
