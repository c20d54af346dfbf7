#include "core/start_screen.h"

#include "base/version.h"
#include "pc/cp437.h"
#include "screen/mouse_hooks.h"
#include "screen/screen.h"

namespace {

constexpr uint8_t kFrameAttr = 0x1F;
constexpr uint8_t kYellowAttr = 0x1E;
constexpr uint8_t kCyanAttr = 0x1B;
constexpr uint8_t kGreyAttr = 0x17;
constexpr uint8_t kNoticeAttr = 0x70;

// The program's name in block letters, 27 cells wide: Z, O, K, A.
constexpr const char* kLogo[5] = {
    "██████ ▄████▄ ██  ██  ▐██▌ "_cp437, "   ▄█▀ ██  ██ ██ ▄█▀ ▐█  █▌"_cp437,
    " ▄█▀   ██  ██ ████   ██████"_cp437, "█▀     ██  ██ ██ ▀█▄ ██  ██"_cp437,
    "██████ ▀████▀ ██  ██ ██  ██"_cp437,
};

}  // namespace

void show_start_screen(uint8_t col, uint8_t row) {
  paint_frame(col, row, col + 39, row + 20, ' ', kFrameAttr, kFramePlainFlags);
  for (int i = 0; i < 5; ++i) put_text_at(col + 6, row + 2 + i, kLogo[i], kYellowAttr);
  put_text_at(col + 1, row + 8, "  Le terminal des BBS  Version", kYellowAttr);
  put_text_at(col + 32, row + 8, kVersionText, kCyanAttr);
  put_text_at(col + 1, row + 10, " Programme simple  de  communications ", kCyanAttr);
  put_text_at(col + 1, row + 11, " pour connexions sur serveurs de type ", kCyanAttr);
  put_text_at(col + 1, row + 12, " BBS ou certains serveurs Vidéotex."_cp437, kCyanAttr);
  put_text_at(col + 1, row + 14, " Merci aux sysops et aux testeurs !", kGreyAttr);
  put_text_at(col + 1, row + 16, "       Ecran d'aide :tapez ALT-Z", kYellowAttr);
  put_text_at(col + 1, row + 17, "       Configuration:tapez ALT-S", kYellowAttr);
  if (mouse_pointer_in_use())
    put_text_at(col + 1, row + 18, "       Menu  Souris :Bouton Droit", kYellowAttr);
  put_text_at(col + 1, row + 19, " Diffusion libre et gratuite.         ", kNoticeAttr);
}
