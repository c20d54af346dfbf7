#include "core/start_screen.h"

#include "core/version.h"
#include "pc/cp437.h"
#include "screen/mouse.h"
#include "screen/screen.h"

void show_start_screen(uint8_t col, uint8_t row) {
  paint_frame(col, row, col + 39, row + 20, ' ', 0x1F, kFramePlainFlags);
  put_text_at(col + 1, row + 8, " Terminal BBS/Minitel  Version"_cp437, 0x1E);
  put_text_at(col + 32, row + 8, kVersionText, 0x1B);
  put_text_at(col + 1, row + 10, " Programme simple  de  communications "_cp437, 0x1B);
  put_text_at(col + 1, row + 11, " pour connexions sur serveurs de type "_cp437, 0x1B);
  put_text_at(col + 1, row + 12, " BBS ou certains serveurs Vidéotex."_cp437, 0x1B);
  put_text_at(col + 1, row + 16, "       Ecran d'aide :tapez ALT-Z"_cp437, 0x1E);
  put_text_at(col + 1, row + 17, "       Configuration:tapez ALT-S"_cp437, 0x1E);
  if (mouse_in_use) put_text_at(col + 1, row + 18, "       Menu  Souris :Bouton Droit"_cp437, 0x1E);
}
