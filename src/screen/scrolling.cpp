// Scrolled rectangles through the video BIOS, and the line insert, delete
// and partial scrolls of the terminal emulators.
#include "pc/video.h"
#include "screen/cells.h"
#include "screen/mouse_hooks.h"

namespace {

enum class Direction { kUp, kDown };

// The BIOS clears the rectangle when asked for zero lines; scrolling by
// zero lines here changes nothing, and a count of at least the height
// clears it.
void bios_scroll(Direction direction, int n, int left, int top, int right, int bottom,
                 uint8_t fill_attr) {
  if (right > screen_state.max_col) right = screen_state.max_col;
  if (bottom > screen_state.max_row) bottom = screen_state.max_row;
  if (n <= 0 || left > right || top > bottom) return;
  const int height = bottom - top + 1;
  const uint8_t lines = n >= height ? 0 : static_cast<uint8_t>(n);
  MousePointerOff pointer_off(static_cast<uint8_t>(top), static_cast<uint8_t>(bottom));
  const uint8_t attr = scroll_fill_attr(fill_attr);
  if (direction == Direction::kUp)
    pc::bios_scroll_up(lines, attr, left, top, right, bottom);
  else
    pc::bios_scroll_down(lines, attr, left, top, right, bottom);
}

}  // namespace

void scroll_window_up(uint8_t n, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  bios_scroll(Direction::kUp, n, left, top, right, bottom, screen_state.text_attr);
}

void scroll_window_down(uint8_t n, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  bios_scroll(Direction::kDown, n, left, top, right, bottom, screen_state.text_attr);
}

void insert_lines(uint8_t n, uint8_t attr) {
  const ScreenState& s = screen_state;
  if (n == 0 || s.cursor_row > s.max_row - 1) return;
  bios_scroll(Direction::kDown, n, s.window_left, s.cursor_row, s.max_col, s.max_row - 1, attr);
}

void delete_lines(uint8_t n, uint8_t attr) {
  const ScreenState& s = screen_state;
  if (n == 0 || s.cursor_row > s.max_row - 1) return;
  bios_scroll(Direction::kUp, n, s.window_left, s.cursor_row, s.max_col, s.max_row - 1, attr);
}

// The cursor row after the scroll is kept inside the terminal area even
// when a server asks for more lines than there are above the cursor.
void scroll_up_to_cursor(uint8_t n, uint8_t attr) {
  const ScreenState& s = screen_state;
  if (n == 0 || s.cursor_row < s.window_top + 1) return;
  bios_scroll(Direction::kUp, n, s.window_left, s.window_top, s.max_col, s.cursor_row, attr);
  int row = s.cursor_row - n + 1;
  if (row < s.window_top) row = s.window_top;
  goto_xy(s.cursor_col, static_cast<uint8_t>(row));
  erase_to_eol(attr);
}

void scroll_down_from_cursor(uint8_t n, uint8_t attr) {
  const ScreenState& s = screen_state;
  if (n == 0 || s.cursor_row + n > s.max_row - 1) return;
  bios_scroll(Direction::kDown, n, s.window_left, s.cursor_row, s.max_col, s.max_row - 1, attr);
  goto_xy(s.cursor_col, static_cast<uint8_t>(s.cursor_row + n - 1));
  erase_to_eol(attr);
}
