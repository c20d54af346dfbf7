// ESC # 8: the VT100 screen alignment test.
#include "pc/cp437.h"
#include "screen/cells.h"
#include "screen/mouse_hooks.h"
#include "screen/screen.h"
#include "term/ansi_state.h"

void ansi_alignment_test() {
  {
    MousePointerOff pointer_off;
    // The whole screen, status row included.
    fill_cells(0, screen_cells(), 'E', 7);
  }
  put_text_at(22, 15, "  séquence test écran vt100 reçue  "_cp437, 0x70);
}
