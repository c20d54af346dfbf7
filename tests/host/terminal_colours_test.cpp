// PC attributes as the SGR the front-end writes, and the picture left in
// the normal screen at exit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/terminal/colours.h"
#include "host/terminal/exit_picture.h"
#include "pc/video.h"

namespace {

using host::ColourDepth;

std::string sgr(uint8_t attribute, ColourDepth depth = ColourDepth::kTrueColour, bool mono = false,
                int reg = -1, uint8_t value = 0) {
  uint8_t palette[16];
  std::memcpy(palette, pc::kDefaultPalette, sizeof palette);
  if (reg >= 0) palette[reg] = value;
  std::string out;
  host::append_sgr(out, attribute, palette, mono, depth);
  return out;
}

TEST(Colours, AttributesAsSgr) {
  const struct {
    const char* what;
    std::string got;
    const char* want;
  } cases[] = {
      {"grey on black", sgr(0x07), "\x1b[0;37;40m"},
      {"white on blue", sgr(0x1F), "\x1b[0;97;44m"},
      {"black on grey", sgr(0x70), "\x1b[0;30;47m"},
      {"yellow on red", sgr(0x4E), "\x1b[0;93;41m"},
      {"brown", sgr(0x06), "\x1b[0;33;40m"},
      {"dark grey shadow", sgr(0x08), "\x1b[0;90;40m"},
      {"blink", sgr(0x8E), "\x1b[0;5;93;40m"},
      {"Videotex register 6, true colour", sgr(0x06, ColourDepth::kTrueColour, false, 6, 0x26),
       "\x1b[0;38;2;255;170;0;40m"},
      {"Videotex register 6, 256 colours", sgr(0x06, ColourDepth::k256, false, 6, 0x26),
       "\x1b[0;38;5;214;40m"},
      {"register 1 made red, 16 colours", sgr(0x10, ColourDepth::kAnsi16, false, 1, 0x04),
       "\x1b[0;30;41m"},
      {"register 0 made bright white, as background",
       sgr(0x07, ColourDepth::kAnsi16, false, 0, 0x3F), "\x1b[0;37;107m"},
      {"mono normal", sgr(0x07, ColourDepth::kTrueColour, true), "\x1b[0;37;40m"},
      {"mono bright", sgr(0x0F, ColourDepth::kTrueColour, true), "\x1b[0;97;40m"},
      {"mono underline", sgr(0x01, ColourDepth::kTrueColour, true), "\x1b[0;4;37;40m"},
      {"mono reverse", sgr(0x70, ColourDepth::kTrueColour, true), "\x1b[0;30;47m"},
      {"mono hidden", sgr(0x00, ColourDepth::kTrueColour, true), "\x1b[0;30;40m"},
      {"mono blink", sgr(0x87, ColourDepth::kTrueColour, true), "\x1b[0;5;37;40m"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Colours, EgaPaletteValues) {
  EXPECT_EQ(host::ega_rgb(0x00), (host::Rgb{0, 0, 0}));
  EXPECT_EQ(host::ega_rgb(0x14), (host::Rgb{0xAA, 0x55, 0x00}));  // brown
  EXPECT_EQ(host::ega_rgb(0x3F), (host::Rgb{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(host::ega_rgb(0x01), (host::Rgb{0, 0, 0xAA}));
  EXPECT_EQ(host::ega_rgb(0x38), (host::Rgb{0x55, 0x55, 0x55}));
}

host::Frame frame_with(std::initializer_list<std::pair<int, const char*>> rows) {
  host::Frame f;
  f.cells.assign(80 * 25 * 2, 0);
  for (size_t i = 0; i < f.cells.size(); i += 2) {
    f.cells[i] = ' ';
    f.cells[i + 1] = 0x07;
  }
  for (const auto& [row, text] : rows)
    for (int col = 0; text[col] != '\0'; ++col) f.cells[2 * (row * 80 + col)] = text[col];
  std::memcpy(f.palette, pc::kDefaultPalette, sizeof f.palette);
  return f;
}

TEST(ExitPicture, RowsDownToTheLastOneWithSomethingOnIt) {
  host::Frame f = frame_with({{0, "Merci"}, {2, "ZOKA"}});
  f.cells[2 * (5 * 80 + 10) + 1] = 0x10;  // a blue cell without text still shows
  const std::string out = host::exit_picture(f, 80, ColourDepth::kAnsi16);
  EXPECT_EQ(out,
            "\x1b[0;37;40mMerci\x1b[0m\r\n"
            "\x1b[0m\r\n"
            "\x1b[0;37;40mZOKA\x1b[0m\r\n"
            "\x1b[0m\r\n"
            "\x1b[0m\r\n"
            "\x1b[0;37;40m          \x1b[0;30;44m \x1b[0m\r\n");
}

TEST(ExitPicture, ARowIsCutToTheHostWidthAndABlankScreenLeavesNothing) {
  host::Frame f = frame_with({{0, "0123456789"}});
  EXPECT_EQ(host::exit_picture(f, 4, ColourDepth::kAnsi16), "\x1b[0;37;40m0123\x1b[0m\r\n");
  EXPECT_EQ(host::exit_picture(frame_with({}), 80, ColourDepth::kAnsi16), "");
}

TEST(ExitPicture, BlankRowsDownToTheCursorSoTheShellGoesOnThere) {
  host::Frame f = frame_with({{1, "ZOKA"}});
  f.cursor_row = 4;  // the closing screen leaves it below its box
  EXPECT_EQ(host::exit_picture(f, 80, ColourDepth::kAnsi16),
            "\x1b[0m\r\n"
            "\x1b[0;37;40mZOKA\x1b[0m\r\n"
            "\x1b[0m\r\n"
            "\x1b[0m\r\n");
}

}  // namespace
