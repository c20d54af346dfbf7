// The 25, 28, 33 and 43/50-row text modes: a ROM font load, then the
// screen record follows the new row count.
#include "pc/video.h"
#include "screen/mouse_hooks.h"
#include "screen/screen.h"

constexpr uint8_t kFont8x14 = 0x11;
constexpr uint8_t kFont8x8 = 0x12;
constexpr uint8_t kFont8x16 = 0x14;
constexpr uint8_t kCardOrdinary = 0;
constexpr uint8_t kCardVga = 2;

struct RowMode {
  uint8_t font;
  uint8_t max_row;
  uint8_t vtx_top_row;
  uint8_t big_font;
};

// The adapter's answer is not checked: a missing font leaves the BIOS
// picture as it was while the record takes the new count.
static void enter_row_mode(const RowMode& mode) {
  ScreenState& s = screen_state;
  pc::bios_load_rom_font(mode.font);
  s.max_row = mode.max_row;
  s.vtx_top_row = mode.vtx_top_row;
  s.vtx_bottom_row = mode.vtx_top_row + 24;
  s.bottom_row = s.max_row - 1 + (s.status_hidden ? 1 : 0);
  s.big_font = mode.big_font;
  set_cursor_visible(true);
  if (mouse_pointer_in_use())
    mouse_pointer_set_limits(s.window_left, s.window_top, s.max_col, s.max_row + 1);
}

void set_lines_25(bool check) {
  if (check && screen_state.video_card == kCardOrdinary) return;
  enter_row_mode({screen_state.video_card == kCardVga ? kFont8x16 : kFont8x14, 24, 0, 0});
}

void set_lines_28(bool check) {
  if (check && screen_state.video_card != kCardVga) return;
  if (screen_state.start_lines == 3) {
    set_lines_33(check);
    return;
  }
  enter_row_mode({kFont8x14, 27, 1, 0});
}

void set_lines_33(bool check) {
  if (check && screen_state.video_card != kCardVga) return;
  enter_row_mode({kFont8x14, 32, 5, 0});
}

void set_lines_50(bool check) {
  if (check && screen_state.video_card == kCardOrdinary) return;
  enter_row_mode(
      {kFont8x8, static_cast<uint8_t>(screen_state.video_card == kCardVga ? 49 : 42), 9, 1});
}

void set_lines_code(uint8_t code) {
  switch (code) {
    case kLines50:
      set_lines_50(false);
      break;
    case kLines28:
      set_lines_28(false);
      break;
    case kLines33:
      set_lines_33(false);
      break;
    default:
      set_lines_25(false);
      break;
  }
}

uint8_t lines_code_of_max_row(uint8_t max_row) {
  switch (max_row) {
    case 27:
      return kLines28;
    case 32:
      return kLines33;
    case 42:
    case 49:
      return kLines50;
    default:
      return kLines25;
  }
}
