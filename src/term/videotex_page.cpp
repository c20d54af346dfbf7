// Small until the Videotex emulator is built: the page is cleared and
// characters are written as plain text.
#include "term/videotex_page.h"

#include "screen/screen.h"
#include "term/videotex_frame.h"

uint8_t videotex_page_mode = 0;

namespace {
constexpr uint8_t kPageAttr = 0x07;
constexpr int kPageWidth = kVideotexRightCol - kVideotexLeftCol + 1;
}  // namespace

void videotex_clear_page() {
  const ScreenState& s = screen_state;
  char blanks[kPageWidth + 1];
  for (int i = 0; i < kPageWidth; ++i) blanks[i] = ' ';
  blanks[kPageWidth] = '\0';
  for (int row = s.vtx_top_row + 1; row <= s.vtx_bottom_row && row <= s.max_row; ++row)
    put_text_at(kVideotexLeftCol, static_cast<uint8_t>(row), blanks, kPageAttr);
  screen_state.text_attr = kPageAttr;
  goto_xy(kVideotexLeftCol, static_cast<uint8_t>(s.vtx_top_row + 1));
}

void videotex_show_char(uint8_t ch) {
  put_char(ch);
}

void videotex_reset() {
  videotex_clear_page();
}
