// Switching emulation sets what the screen layer reads of the emulator: the
// erase attribute of scrolls and the palette put back after pop-ups.
#include <gtest/gtest.h>

#include "pc/video.h"
#include "screen/cells.h"
#include "screen/screen.h"
#include "term/qnx.h"
#include "term/terminal.h"

TEST(TerminalModeTest, ScreenFollowsTheEmulation) {
  pc::bios_set_video_mode(3);
  screen_state = ScreenState{};
  qnx_attr = 0x47;
  struct Case {
    uint8_t mode;
    uint8_t fill;
    uint8_t palette;
  };
  for (const Case c : {Case{3, 0x47, 0}, Case{2, 0x1E, 1}, Case{1, 0x1E, 0}, Case{0, 0x1E, 0}}) {
    set_terminal_mode(c.mode);
    EXPECT_EQ(scroll_fill_attr(0x1E), c.fill) << int(c.mode);
    EXPECT_EQ(screen_state.videotex_palette, c.palette) << int(c.mode);
  }
  set_terminal_mode(3);
  qnx_attr = 0;  // a zero erase attribute leaves the caller's
  EXPECT_EQ(scroll_fill_attr(0x1E), 0x1E);
}
