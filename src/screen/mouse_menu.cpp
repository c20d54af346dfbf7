// The "Commandes Souris" menu at the bottom of the screen: 16 built-in
// and 16 user commands in four rows, chosen by the pointer.
#include <cstring>
#include <new>

#include "pc/machine.h"
#include "screen/cells.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "screen/screen_links.h"

namespace {

constexpr int kEntries = 32;
constexpr int kBuiltInEntries = 16;
constexpr int kEntriesPerRow = 8;
constexpr uint64_t kMenuLifetime_us = 30'000'000;
constexpr uint8_t kLeft = 1;
constexpr uint8_t kRight = 2;

int label_col(int index_in_row) {
  return screen_state.window_left + 4 + 9 * index_in_row;
}

void draw_label(int entry, uint8_t attr) {
  const char* label = screen_links.menu_label ? screen_links.menu_label(entry) : "";
  char text[9] = {};
  std::strncpy(text, label, 8);
  const int row = screen_state.max_row - 1 - entry / kEntriesPerRow;
  put_text_at(static_cast<uint8_t>(label_col(entry % kEntriesPerRow)), static_cast<uint8_t>(row),
              text, attr);
}

void draw_labels() {
  for (int entry = 0; entry < kEntries; ++entry)
    draw_label(entry, entry < kBuiltInEntries ? menu_attr_builtin : menu_attr_user);
}

// The entry under the pointer: bands of ten columns, and row bands that
// reach above the box so that a pointer pushed upwards still picks.
int entry_under_pointer() {
  const int col = mouse_col() - (screen_state.window_left + 4);
  const int rows_up = screen_state.max_row - mouse_row();  // 1..12
  int band = 3;
  if (rows_up <= 2)
    band = 0;
  else if (rows_up <= 5)
    band = 1;
  else if (rows_up <= 8)
    band = 2;
  int j = col < 0 ? 0 : col / 10;
  if (j > kEntriesPerRow - 1) j = kEntriesPerRow - 1;
  return band * kEntriesPerRow + j;
}

void wait_release(uint8_t button) {
  while (mouse_button_down(button)) pc::wait_for_event(pc::kForever);
}

struct KeptRows {
  uint8_t* cells = nullptr;
  size_t bytes = 0;
  uint8_t* where = nullptr;
  ~KeptRows() { delete[] cells; }
  void put_back() {
    if (cells && where) std::memcpy(where, cells, bytes);
  }
};

}  // namespace

void mouse_menu() {
  const uint64_t opened_us = pc::now_us();
  if (!screen_state.colour_active) {
    menu_attr_box = menu_attr_user = menu_attr_builtin = 0x07;
    menu_attr_selected = 0x70;
  }
  const uint8_t top = static_cast<uint8_t>(screen_state.max_row - menu_height);
  const uint8_t left = screen_state.window_left;
  KeptRows kept;
  kept.where = cell_at(0, top);
  const int count = (menu_height + 1) * (screen_state.max_col - left + 1);
  kept.bytes = 2u * static_cast<size_t>(count);
  if (kept.where != nullptr) kept.cells = new (std::nothrow) uint8_t[kept.bytes];
  if (kept.cells == nullptr) {
    alarm_beep(2);
    return;
  }
  std::memcpy(kept.cells, kept.where, kept.bytes);

  set_cursor_visible(false);
  draw_box(left, top, screen_state.max_col, screen_state.max_row, menu_attr_box);
  put_text_at(static_cast<uint8_t>(left + 2), top, " Commandes Souris ", 0x70);
  draw_labels();
  mouse_set_limits(static_cast<uint8_t>(left + 4), static_cast<uint8_t>(screen_state.max_row - 12),
                   screen_state.max_col, static_cast<uint8_t>(screen_state.max_row - 1));
  if (menu_last_col == 0 && menu_last_row == 0)
    mouse_move_to(static_cast<uint8_t>(left + 4), static_cast<uint8_t>(screen_state.max_row - 1));
  else
    mouse_move_to(static_cast<uint8_t>(menu_last_col), static_cast<uint8_t>(menu_last_row));
  mouse_show();

  int current = -1;
  auto follow_pointer = [&] {
    const int entry = entry_under_pointer();
    if (entry == current) return;
    current = entry;
    mouse_hide();
    draw_labels();
    const int j = entry % kEntriesPerRow;
    const int band = entry / kEntriesPerRow;
    char text[9] = {};
    if (screen_links.menu_label) std::strncpy(text, screen_links.menu_label(entry), 8);
    put_text_at(static_cast<uint8_t>(label_col(j)),
                static_cast<uint8_t>(screen_state.max_row - band - 1), text, menu_attr_selected);
    mouse_show();
  };
  auto close_menu = [&] {
    mouse_hide();
    kept.put_back();
  };

  follow_pointer();
  wait_release(kRight);
  int chosen = -1;
  for (;;) {
    if (pc::now_us() - opened_us > kMenuLifetime_us) {
      close_menu();
      break;
    }
    if (mouse_button_down(kRight)) {
      close_menu();
      wait_release(kRight);
      break;
    }
    if (mouse_button_down(kLeft)) {
      follow_pointer();
      chosen = current;
      close_menu();
      menu_last_col = mouse_col();
      menu_last_row = mouse_row();
      wait_release(kLeft);
      break;
    }
    follow_pointer();
    pc::wait_for_event(opened_us + kMenuLifetime_us + 1);
  }
  set_cursor_visible(true);
  mouse_limit_to_terminal();
  mouse_show();
  if (chosen >= 0 && screen_links.run_menu_entry) screen_links.run_menu_entry(chosen);
}
