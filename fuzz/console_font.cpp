// Fuzz target: console font files (PSF 1 and 2) as the picture printer
// reads them: any bytes parse or are refused, and every glyph found lies
// inside the font.
#include "host/print/console_font.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pc/cp437.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::ConsoleFont font;
  if (!font.parse(std::vector<uint8_t>(data, data + size))) return 0;
  if (font.height() <= 0 || font.height() > 64) std::abort();
  for (int ch = 0; ch < 256; ++ch) {
    const uint8_t* glyph = font.glyph(pc::kCp437ToUnicode[ch]);
    if (glyph == nullptr) continue;
    volatile uint8_t last = glyph[font.height() - 1];  // ASan checks the bounds
    (void)last;
  }
  return 0;
}
