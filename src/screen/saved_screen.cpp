// The one saved screen image behind pop-up windows, and the row and column
// copies from a full-screen image used while a block is being marked.
#include <cstring>
#include <new>

#include "screen/cells.h"
#include "screen/mouse_hooks.h"
#include "sound/music.h"

static void drop_saved_image() {
  delete[] screen_state.saved_screen;
  screen_state.saved_screen = nullptr;
  screen_state.saved_screen_bytes = 0;
  screen_state.screen_saved = false;
}

void save_screen() {
  ScreenState& s = screen_state;
  const bool pointer_was_shown = mouse_pointer_shown();
  if (pointer_was_shown) mouse_pointer_hide();
  s.saved_cursor_col = s.cursor_col;
  s.saved_cursor_row = s.cursor_row;

  const int bytes = 2 * screen_cells();
  auto* image = new (std::nothrow) uint8_t[bytes];
  if (!image) return;  // the pointer stays hidden, as when memory ran out on DOS
  std::memcpy(image, screen_memory(), bytes);
  // Only one image is held: a second save replaces the first (given back
  // here rather than left allocated).
  drop_saved_image();
  s.saved_screen = image;
  s.saved_screen_bytes = static_cast<uint16_t>(bytes);

  effect_open();
  if (pointer_was_shown) mouse_pointer_show();
  s.screen_saved = true;
  if (s.palette_changed) videotex_palette_off();
}

void restore_screen() {
  ScreenState& s = screen_state;
  if (!s.screen_saved) return;
  const bool pointer_was_shown = mouse_pointer_shown();
  if (pointer_was_shown) mouse_pointer_hide();

  const int room = 2 * screen_cells();
  const int bytes = s.saved_screen_bytes < room ? s.saved_screen_bytes : room;
  std::memcpy(screen_memory(), s.saved_screen, bytes);
  drop_saved_image();
  goto_xy(s.saved_cursor_col, s.saved_cursor_row);
  effect_close();

  if (pointer_was_shown) {
    mouse_pointer_set_limits(s.window_left, s.window_top, s.max_col, s.max_row + 1);
    mouse_pointer_move_to(s.max_col, s.max_row - 1);
    mouse_pointer_show();
  }
  if (s.videotex_palette) videotex_palette_on();
}

void open_window(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attr) {
  save_screen();
  draw_box(left, top, right, bottom, attr);
}

void close_window() {
  restore_screen();
}

void restore_row(const uint8_t* image, uint8_t row) {
  uint8_t* cell = cell_at(0, row);
  if (!image || !cell || !cell_at(screen_state.max_col, row)) return;
  const int first = row * screen_width();
  std::memcpy(cell, image + 2 * first, 2 * screen_width());
}

void restore_column(const uint8_t* image, uint8_t col) {
  if (!image) return;
  for (int row = screen_state.window_top; row <= screen_state.max_row - 1; ++row) {
    uint8_t* cell = cell_at(col, row);
    if (!cell) continue;
    const int index = row * screen_width() + col;
    cell[0] = image[2 * index];
    cell[1] = image[2 * index + 1];
  }
}
