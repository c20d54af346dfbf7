// The PNG picture of a Videotex page, printed with PrtScr from the page the
// emulator drew: exact mosaics (joined and separated), double sizes, a
// downloaded character, greys in monochrome; the page of mosaics, double
// size and a downloaded smiley is kept as a digest of a reviewed picture.
#include "host/print/videotex_picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/session.h"
#include "capture/capture_links.h"
#include "capture/screen_print.h"
#include "host/print/png_picture.h"
#include "host/print/printers.h"
#include "support/golden.h"
#include "term/terminal_fixture.h"
#include "term/videotex_page.h"

namespace {

// The printer end of PrtScr: keeps the picture it is given.
class KeptPicture : public pc::PrinterDevice {
 public:
  bool start_job() override { return false; }
  bool put(uint8_t) override { return false; }
  bool end_job() override { return false; }
  bool takes_pictures() const override { return true; }
  bool print_picture(const pc::ScreenPicture& picture) override {
    kept = picture;
    return true;
  }
  pc::ScreenPicture kept;
};

// A smiley of 8x10 pixels, as 14 bytes of 6 pixels.
std::string smiley_bytes() {
  const uint8_t rows[10] = {0x3C, 0x42, 0xA5, 0x81, 0xA5, 0x99, 0x42, 0x3C, 0x00, 0x00};
  std::string bytes;
  for (int b = 0; b < 14; ++b) {
    int value = 0;
    for (int i = 0; i < 6; ++i) {
      const int pixel = 6 * b + i;
      const int bit = pixel < 80 ? (rows[pixel / 8] >> (7 - pixel % 8)) & 1 : 0;
      value = value << 1 | bit;
    }
    bytes += static_cast<char>(0x40 + value);
  }
  return bytes;
}

class VideotexPicture : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    capture_links.videotex_left = kVideotexLeftCol;
    capture_links.videotex_right = kVideotexRightCol;
    pc::set_printer(&printer_);
    set_terminal_mode(2);
    videotex_reset();
    for (const std::string& path : host::picture_font_paths()) {
      host::ConsoleFont font;
      if (font.load(path) && (fonts_.empty() || font.height() == fonts_.front().height()))
        fonts_.push_back(std::move(font));
    }
  }
  void TearDown() override {
    pc::set_printer(nullptr);
    capture_links = CaptureLinks{};
    TerminalTest::TearDown();
  }

  host::RgbImage printed() {
    session_state.print_screen_requested = 1;
    print_screen();
    return host::render_picture(printer_.kept, fonts_);
  }

  static uint32_t pixel(const host::RgbImage& image, int x, int y) {
    const uint8_t* p = &image.pixels[3 * (static_cast<size_t>(y) * image.width + x)];
    return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  }
  // Pixel (x, y) of page cell (col, row).
  static uint32_t at(const host::RgbImage& image, int col, int row, int x, int y) {
    return pixel(image, col * host::kVideotexCellWidth + x, row * host::kVideotexCellHeight + y);
  }

  KeptPicture printer_;
  std::vector<host::ConsoleFont> fonts_;
};

constexpr uint32_t kWhite = 0xAAAAAA;  // without the F4 intensity
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kBlue = 0x0000AA;
constexpr uint32_t kYellow = 0xAA5500;  // PC colour 6 with the default palette

TEST_F(VideotexPicture, MosaicsDoubleSizesAndADownloadedCharacterAsReviewed) {
  if (fonts_.empty()) GTEST_SKIP() << "no console font installed";
  std::string page =
      "\x0c\x1f\x41\x41"
      "ZOKA Minitel";
  // Joined and separated mosaics in white on blue: full, left column,
  // middle row, checks.
  page += "\x1f\x43\x41\x0e\x1b\x54\x7f\x35\x2c\x69\x1bZ\x7f\x35\x2c\x69\x1bY";
  // Double height, width and size text and mosaics.
  page +=
      "\x1f\x46\x41\x0f\x1bM"
      "H"
      "\x1bN"
      "W"
      "\x1bO"
      "S"
      "\x0e\x1bO\x7f\x3a";
  // A smiley downloaded as 'a' of the text set, shown at normal and double
  // size, then the letter again once the built-in set is back.
  page += "\x1f\x23\x20\x20\x20\x42\x49\x1f\x23\x61\x30" + smiley_bytes() + "\x30";
  page +=
      "\x1f\x49\x41\x1b( B\x1b\x43"
      "a"
      "\x1bO"
      "a"
      "\x1b(@\x1bL"
      "a";
  // Blinking text is drawn in its shown phase.
  page +=
      "\x1f\x4b\x41\x1bH"
      "blink";
  receive(page);
  const host::RgbImage image = printed();
  ASSERT_EQ(image.width, 40 * 16);
  ASSERT_EQ(image.height, 25 * 20);
  char folder[] = "/tmp/zoka-vtx-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  EXPECT_TRUE(host::write_png(std::string(folder) + "/page.png", image)) << folder;

  // Row 3: the full block, joined, covers its cell; separated, it has
  // gaps at the left and bottom of each block.
  EXPECT_EQ(at(image, 0, 3, 0, 0), kWhite);
  EXPECT_EQ(at(image, 0, 3, 15, 19), kWhite);
  EXPECT_EQ(at(image, 4, 3, 0, 0), kBlue) << "gap at the left of a separated block";
  EXPECT_EQ(at(image, 4, 3, 4, 5), kBlue) << "gap under a separated block";
  EXPECT_EQ(at(image, 4, 3, 4, 2), kWhite);
  // Middle row of blocks: rows 6-13 of the 20.
  EXPECT_EQ(at(image, 2, 3, 3, 5), kBlue);
  EXPECT_EQ(at(image, 2, 3, 3, 6), kWhite);
  EXPECT_EQ(at(image, 2, 3, 12, 13), kWhite);
  EXPECT_EQ(at(image, 2, 3, 12, 14), kBlue);
  // Double size full block on row 6 covers columns 5-6 of rows 5-6.
  for (int col = 5; col <= 6; ++col)
    for (int row = 5; row <= 6; ++row) EXPECT_EQ(at(image, col, row, 8, 10), kWhite) << col << row;
  // The smiley in yellow on row 9: its eyes (row 2, pixels 0, 2, 5, 7).
  EXPECT_EQ(at(image, 0, 9, 0, 4), kYellow);
  EXPECT_EQ(at(image, 0, 9, 2, 4), kBlack);
  EXPECT_EQ(at(image, 0, 9, 4, 4), kYellow);
  // At double size the same eye is four times the size, across two cells.
  EXPECT_EQ(at(image, 1, 8, 8, 8), kYellow);
  EXPECT_EQ(at(image, 1, 8, 0, 8), kYellow);
  EXPECT_EQ(zoka_test::matches_golden_digest("videotex/picture_of_a_page.png.digest",
                                             std::string(image.pixels.begin(), image.pixels.end())),
            ::testing::AssertionSuccess());
  std::filesystem::remove_all(folder);
}

TEST_F(VideotexPicture, MonochromeColoursAsTheMinitelsGreyLevels) {
  screen_state.colour_active = 0;
  // Blue (40 %) on red (50 %), then yellow (90 %) on green (70 %).
  receive("\x1f\x41\x41\x0e\x1b\x44\x1b\x51\x7f\x1b\x43\x1b\x52\x35");
  const host::RgbImage image = printed();
  EXPECT_EQ(at(image, 0, 1, 8, 10), 0x666666);
  EXPECT_EQ(at(image, 1, 1, 2, 10), 0xE5E5E5);
  EXPECT_EQ(at(image, 1, 1, 12, 10), 0xB2B2B2);
}

}  // namespace
