#include "screen/cells.h"

#include "pc/video.h"

ScreenState screen_state;

uint8_t* screen_memory() {
  if (!screen_state.video_memory) screen_state.video_memory = pc::video_segment(0xB800);
  return screen_state.video_memory;
}

int screen_cells() {
  const int cells = screen_width() * screen_height();
  const int fit = static_cast<int>(pc::kVideoRamBytes / 2);
  return cells < fit ? cells : fit;
}

uint8_t* cell_at(int col, int row) {
  if (col < 0 || row < 0 || col > screen_state.max_col || row > screen_state.max_row)
    return nullptr;
  const int index = row * screen_width() + col;
  if (index >= screen_cells()) return nullptr;
  return screen_memory() + 2 * index;
}

void fill_cells(int first, int count, uint8_t ch, uint8_t attr) {
  const int end_cell = screen_cells();
  if (first < 0) {
    count += first;
    first = 0;
  }
  if (count <= 0 || first >= end_cell) return;
  if (count > end_cell - first) count = end_cell - first;
  uint8_t* cell = screen_memory() + 2 * first;
  for (int i = 0; i < count; ++i, cell += 2) {
    cell[0] = ch;
    cell[1] = attr;
  }
}

uint8_t text_attr_rule(uint8_t attr) {
  if (screen_state.colour_active || attr == kAttrHighlight) return attr;
  return kAttrPlain;
}

uint8_t plain_attr_rule(uint8_t attr) {
  return screen_state.colour_active ? attr : kAttrPlain;
}

uint8_t scroll_fill_attr(uint8_t attr) {
  const uint8_t* fill = screen_state.fill_attr;
  return fill && *fill ? *fill : attr;
}

int terminal_last_row() {
  const int last = screen_state.max_row - 1 + (screen_state.status_hidden ? 1 : 0);
  return last > screen_state.max_row ? screen_state.max_row : last;
}
