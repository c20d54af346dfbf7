// The main loop's mouse turn: a short left click sends a word, a held left
// button marks a block, the right button opens the command menu.
#include "base/timing.h"
#include "pc/machine.h"
#include "screen/mouse.h"
#include "screen/screen.h"

namespace {

// Held longer than this many ticks (about 0.55 s), the press is a drag.
constexpr uint32_t kClickTicks = 10;
constexpr uint64_t kTick_us = 54925;
constexpr uint8_t kLeft = 1;
constexpr uint8_t kRight = 2;

}  // namespace

void mouse_poll() {
  if (mouse_button_down(kLeft)) {
    const uint32_t start = tick_count();
    while (mouse_button_down(kLeft)) {
      if (tick_count() - start > kClickTicks) {
        if (select_block() && mouse_actions.block_selected) mouse_actions.block_selected();
        return;
      }
      // Wakes on the release, or at the next tick to count the hold.
      pc::wait_for_event(pc::now_us() + kTick_us);
    }
    mouse_hide();
    click_word();
    mouse_show();
  }
  if (mouse_button_down(kRight)) {
    mouse_hide();
    mouse_menu();
    mouse_limit_to_terminal();
    mouse_move_to(screen_state.max_col, screen_state.max_row);
    mouse_show();
  }
}
