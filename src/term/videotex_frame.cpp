// Small until the Videotex emulator lands: the screen is cleared as the
// help window starts; its panels come with the emulator.
#include "term/videotex_frame.h"

#include "screen/screen.h"

void draw_videotex_keyboard_frame() {
  clear_screen(kAttrPlain);
}
