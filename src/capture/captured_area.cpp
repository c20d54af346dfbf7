#include "capture/captured_area.h"

#include "capture/capture_links.h"
#include "screen/cells.h"
#include "screen/screen.h"

namespace {

constexpr uint8_t kFullBlock = 0xDB;

}  // namespace

ScreenArea captured_area() {
  const ScreenState& s = screen_state;
  if (capture_in_videotex())
    return {capture_links.videotex_left, s.vtx_top_row, capture_links.videotex_right,
            static_cast<uint8_t>(s.vtx_bottom_row < s.max_row ? s.vtx_bottom_row : s.max_row)};
  return {0, s.window_top, s.max_col, static_cast<uint8_t>(terminal_last_row())};
}

uint8_t captured_char(uint8_t ch, bool blank_full_block) {
  if (ch == 0) return ' ';
  if (ch < 32) return '*';
  if (blank_full_block && ch == kFullBlock) return ' ';
  return ch;
}

std::string captured_row_text(const ScreenArea& area, uint8_t row, bool blank_full_block) {
  std::string text;
  for (int col = area.left; col <= area.right; ++col)
    text += static_cast<char>(
        captured_char(read_char_at(static_cast<uint8_t>(col), row), blank_full_block));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}
