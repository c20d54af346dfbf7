// The Videotex record, the page's cells and inverse map, colours and
// attributes.
#include "term/videotex_state.h"

#include <cstring>

#include "screen/cells.h"
#include "screen/mouse_hooks.h"
#include "screen/screen.h"
#include "term/videotex_frame.h"

VideotexState videotex;

namespace {

// Videotex colour numbers (black, red, green, yellow, blue, magenta, cyan,
// white) to PC colours; the table is its own inverse.
constexpr uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint8_t kBright = 0x08;
constexpr uint8_t kBlink = 0x80;

int top_row() {
  return screen_state.vtx_top_row;
}

int clamp(int value, int low, int high) {
  return value < low ? low : value > high ? high : value;
}

uint8_t with_intensity(uint8_t attr) {
  attr = static_cast<uint8_t>(attr & ~kBright);
  if ((attr & 0x07) != 0) attr = static_cast<uint8_t>(attr | videotex.intensity);
  return attr;
}

void clear_map_row(int row) {
  std::memset(videotex.inverse_map[row], 0, sizeof videotex.inverse_map[row]);
}

}  // namespace

PagePosition videotex_cursor() {
  const ScreenState& s = screen_state;
  const int col = clamp(s.cursor_col - kVideotexLeftCol, 0, kVideotexLastCol);
  const int row = clamp(s.cursor_row - top_row(), 0, kVideotexLastRow);
  return {col, row};
}

void videotex_move_to(int col, int row) {
  col = clamp(col, 0, kVideotexLastCol);
  row = clamp(row, 0, kVideotexLastRow);
  goto_xy(static_cast<uint8_t>(kVideotexLeftCol + col), static_cast<uint8_t>(top_row() + row));
}

uint8_t* videotex_cell(int col, int row) {
  if (col < 0 || col > kVideotexLastCol || row < 0 || row > kVideotexLastRow) return nullptr;
  return cell_at(kVideotexLeftCol + col, top_row() + row);
}

void videotex_put_cell(int col, int row, uint8_t ch, uint8_t attr) {
  uint8_t* cell = videotex_cell(col, row);
  if (!cell) return;
  cell[0] = ch;
  cell[1] = attr;
  videotex.inverse_map[row][col] = videotex.inverse;
}

bool videotex_inverse_marked(int col, int row) {
  if (col < 0 || col > kVideotexLastCol || row < 0 || row > kVideotexLastRow) return false;
  return videotex.inverse_map[row][col] != 0;
}

void videotex_scroll_up(int n) {
  if (n <= 0) return;
  if (n > kVideotexLastRow) n = kVideotexLastRow;
  const uint8_t attr = screen_state.text_attr;
  screen_state.text_attr = kAttrPlain;
  scroll_window_up(static_cast<uint8_t>(n), kVideotexLeftCol, static_cast<uint8_t>(top_row() + 1),
                   kVideotexRightCol, static_cast<uint8_t>(top_row() + kVideotexLastRow));
  screen_state.text_attr = attr;
  for (int row = 1; row <= kVideotexLastRow; ++row) {
    if (row + n <= kVideotexLastRow)
      std::memcpy(videotex.inverse_map[row], videotex.inverse_map[row + n],
                  sizeof videotex.inverse_map[row]);
    else
      clear_map_row(row);
  }
}

void videotex_scroll_down(int n) {
  if (n <= 0) return;
  if (n > kVideotexLastRow) n = kVideotexLastRow;
  const uint8_t attr = screen_state.text_attr;
  screen_state.text_attr = kAttrPlain;
  scroll_window_down(static_cast<uint8_t>(n), kVideotexLeftCol, static_cast<uint8_t>(top_row() + 1),
                     kVideotexRightCol, static_cast<uint8_t>(top_row() + kVideotexLastRow));
  screen_state.text_attr = attr;
  for (int row = kVideotexLastRow; row >= 1; --row) {
    if (row - n >= 1)
      std::memcpy(videotex.inverse_map[row], videotex.inverse_map[row - n],
                  sizeof videotex.inverse_map[row]);
    else
      clear_map_row(row);
  }
}

void videotex_recompute_attr() {
  if (!screen_state.colour_active) return;
  uint8_t fg = kPcColour[videotex.foreground & 7];
  uint8_t bg = kPcColour[videotex.background & 7];
  if (videotex.inverse) {
    const uint8_t swap = fg;
    fg = bg;
    bg = swap;
  }
  const uint8_t blink = screen_state.text_attr & kBlink;
  screen_state.text_attr = with_intensity(static_cast<uint8_t>(blink | bg << 4 | fg));
}

uint8_t videotex_background_of(uint8_t attr) {
  return kPcColour[(attr >> 4) & 7];
}

void videotex_pick_background() {
  const PagePosition p = videotex_cursor();
  if (p.col == 0 || videotex.inverse || videotex_inverse_marked(p.col, p.row)) return;
  const uint8_t* cell = videotex_cell(p.col, p.row);
  if (!cell) return;
  videotex.background = videotex_background_of(cell[1]);
  const uint8_t blink = screen_state.text_attr & kBlink;
  screen_state.text_attr = with_intensity(
      static_cast<uint8_t>(blink | (cell[1] & 0x70) | kPcColour[videotex.foreground & 7]));
}

void videotex_reset_attributes() {
  screen_state.text_attr = static_cast<uint8_t>(kAttrPlain | videotex.intensity);
  videotex.foreground = 7;
  videotex.background = 0;
  videotex.flash = 0;
  videotex.double_height = videotex.double_width = 0;
  videotex.mosaic = 0;
  videotex.inverse = 0;
  videotex.row0_mode = 0;
}

void videotex_toggle_intensity() {
  videotex.intensity = videotex.intensity ? 0 : kBright;
  ScreenState& s = screen_state;
  s.text_attr = static_cast<uint8_t>((s.text_attr & ~kBright) | videotex.intensity);
  MousePointerOff pointer_off;
  for (int row = 0; row <= kVideotexLastRow; ++row) {
    for (int col = 0; col <= kVideotexLastCol; ++col) {
      uint8_t* cell = videotex_cell(col, row);
      if (!cell) continue;
      if (videotex.intensity && (cell[1] & 0x07) != 0)
        cell[1] = static_cast<uint8_t>(cell[1] | kBright);
      else if (!videotex.intensity)
        cell[1] = static_cast<uint8_t>(cell[1] & ~kBright);
    }
  }
}
