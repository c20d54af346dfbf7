// The terminal's drawing primitives: the character writer (store, advance,
// wrap, scroll), erasing with spaces, cells moved within the cursor row, and
// scrolled rectangles with the line insert, delete and partial scrolls.

#include <cstring>

#include "pc/video.h"
#include "screen/cells.h"
#include "screen/mouse_hooks.h"

namespace {

// Any cursor: at the right margin it wraps (and scrolls) or stays.
void put_char_anywhere(uint8_t ch) {
  ScreenState& s = screen_state;
  MousePointerOff pointer_off(s.cursor_row, s.cursor_row);
  if (uint8_t* cell = cell_at(s.cursor_col, s.cursor_row)) {
    cell[0] = ch;
    cell[1] = s.text_attr;
  }
  if (s.cursor_col + 1 > s.right_margin) {
    if (s.wrap_mode == 1) {
      s.cursor_col = 0;
      if (s.cursor_row + 1 > s.bottom_row) {
        scroll_window_up(1, s.scroll_left, s.scroll_top, s.right_margin, s.bottom_row);
        s.cursor_row = s.bottom_row;
      } else {
        ++s.cursor_row;
      }
    } else {
      s.cursor_col = s.right_margin;
    }
  } else {
    ++s.cursor_col;
  }
  goto_xy(s.cursor_col, s.cursor_row);
}

}  // namespace

void put_char(uint8_t ch) {
  if (!put_char_inside_row(ch)) put_char_anywhere(ch);
}

void put_glyphs_inside_row(const uint8_t* chars, unsigned count) {
  if (count == 0) return;
  ScreenState& s = screen_state;
  uint8_t* cell = s.video_memory + 2u * (s.cursor_row * (s.max_col + 1u) + s.cursor_col);
  const uint8_t attr = s.text_attr;
  for (unsigned i = 0; i < count; ++i) {
    cell[2 * i] = chars[i];
    cell[2 * i + 1] = attr;
  }
  s.cursor_col = static_cast<uint8_t>(s.cursor_col + count);
  pc::bios_set_cursor_position(s.cursor_col, s.cursor_row);
}

void insert_glyphs_inside_row(const uint8_t* chars, unsigned count) {
  if (count == 0) return;
  const ScreenState& s = screen_state;
  uint8_t* cell = s.video_memory + 2u * (s.cursor_row * (s.max_col + 1u) + s.cursor_col);
  // Each insertion pushes the rest of the row one cell right: all of them
  // at once push it `count` cells, the last `count` cells falling off.
  std::memmove(cell + 2u * count, cell, 2u * (s.max_col + 1u - s.cursor_col - count));
  put_glyphs_inside_row(chars, count);
}

// Erasing parts of the terminal with spaces: the whole terminal area, parts
// of the cursor row, and from or to the cursor.
namespace {

void blank_cells(int first, int last, uint8_t attr, uint8_t first_row, uint8_t last_row) {
  if (last < first) return;
  MousePointerOff pointer_off(first_row, last_row);
  fill_cells(first, last - first + 1, ' ', plain_attr_rule(attr));
}

int cursor_index() {
  return screen_state.cursor_row * screen_width() + screen_state.cursor_col;
}

int row_start(int row) {
  return row * screen_width();
}

void blank_on_cursor_row(int first_col, int last_col, uint8_t attr) {
  const ScreenState& s = screen_state;
  if (s.cursor_row > s.max_row) return;
  if (last_col > s.max_col) last_col = s.max_col;
  blank_cells(row_start(s.cursor_row) + first_col, row_start(s.cursor_row) + last_col, attr,
              s.cursor_row, s.cursor_row);
}

}  // namespace

void clear_terminal(uint8_t attr) {
  ScreenState& s = screen_state;
  if (attr == 0) attr = kAttrPlain;
  const int last_row = terminal_last_row();
  blank_cells(0, row_start(last_row + 1) - 1, attr, 0, static_cast<uint8_t>(last_row));
  goto_xy(s.window_left, s.window_top);
  set_cursor_visible(true);
}

void erase_to_eol(uint8_t attr) {
  blank_on_cursor_row(screen_state.cursor_col, screen_state.max_col, attr);
}

void erase_from_bol(uint8_t attr) {
  blank_on_cursor_row(screen_state.window_left, screen_state.cursor_col, attr);
}

void erase_line(uint8_t attr) {
  blank_on_cursor_row(screen_state.window_left, screen_state.max_col, attr);
}

void erase_to_eos(uint8_t attr) {
  const int last_row = terminal_last_row();
  if (screen_state.cursor_row > last_row) return;
  blank_cells(cursor_index(), row_start(last_row + 1) - 1, attr, screen_state.cursor_row,
              static_cast<uint8_t>(last_row));
}

void erase_from_bos(uint8_t attr) {
  const ScreenState& s = screen_state;
  int last = cursor_index();
  if (s.cursor_row > s.max_row) return;
  if (s.cursor_col > s.max_col) last = row_start(s.cursor_row) + s.max_col;
  blank_cells(0, last, attr, 0, s.cursor_row);
}

// Cells moved within the cursor row (insert and delete of characters) and
// the backward tab.
// Each round shifts the row right of the cursor by one cell; after as many
// rounds as there are cells to the right nothing changes any more, so the
// count is bounded by that.
static int rounds_within_row(uint8_t n) {
  const int cells_right = screen_state.max_col - screen_state.cursor_col;
  return n < cells_right + 1 ? n : cells_right + 1;
}

void insert_blanks(uint8_t n, uint8_t ch) {
  const ScreenState& s = screen_state;
  uint8_t* cursor_cell = cell_at(s.cursor_col, s.cursor_row);
  if (!cursor_cell) return;
  MousePointerOff pointer_off(s.cursor_row, s.cursor_row);
  const int moved_bytes = 2 * (s.max_col - s.cursor_col);  // cursor .. max_col - 1
  for (int round = rounds_within_row(n); round > 0; --round) {
    std::memmove(cursor_cell + 2, cursor_cell, moved_bytes);
    cursor_cell[0] = ch;
    cursor_cell[1] = s.text_attr;
  }
}

void delete_chars(uint8_t n) {
  const ScreenState& s = screen_state;
  uint8_t* cursor_cell = cell_at(s.cursor_col, s.cursor_row);
  if (!cursor_cell) return;
  MousePointerOff pointer_off(s.cursor_row, s.cursor_row);
  const int moved_bytes = 2 * (s.max_col - s.cursor_col);  // cursor + 1 .. max_col
  for (int round = rounds_within_row(n); round > 0; --round)
    std::memmove(cursor_cell, cursor_cell + 2, moved_bytes);
}

void back_tab(uint8_t n) {
  const ScreenState& s = screen_state;
  int stops_left = 0;
  for (uint8_t stop : s.tab_stops)
    if (stop < s.right_margin && stop < s.cursor_col) ++stops_left;
  const int index = stops_left - n;
  if (index < 0 || index >= static_cast<int>(sizeof s.tab_stops)) return;
  goto_xy(s.tab_stops[index], s.cursor_row);
}

// Scrolled rectangles through the video BIOS, and the line insert, delete
// and partial scrolls of the terminal emulators.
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
