// PrtScr: the screen to the printer as bytes, the refusals of a printer
// that is off line, and the pictures of the screen (ANSI with SAUCE, PNG,
// text) of the host's printer setting.
#include <png.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

#include "base/session.h"
#include "capture_fixture.h"
#include "host/print/ansi_picture.h"
#include "host/print/console_font.h"
#include "host/print/png_picture.h"
#include "host/print/printers.h"
#include "pc/printer.h"
#include "support/test_data.h"

namespace zoka_test {
namespace {

constexpr const char* kPrtScr = "\x1b[24;2~";  // Shift-F12 stands for PrtScr

// A printer that takes `room` bytes, then refuses.
class CountingPrinter : public pc::PrinterDevice {
 public:
  explicit CountingPrinter(size_t room, bool ready = true) : room_(room), ready_(ready) {}
  bool start_job() override { return ready_; }
  bool put(uint8_t byte) override {
    ++attempts;
    if (bytes.size() >= room_) return false;
    bytes += static_cast<char>(byte);
    return true;
  }
  bool end_job() override {
    ++jobs;
    return !fail_at_end;
  }
  bool fail_at_end = false;
  std::string bytes;
  int attempts = 0;
  int jobs = 0;

 private:
  size_t room_;
  bool ready_;
};

class ScreenPrint : public CaptureTest {
 protected:
  void TearDown() override {
    pc::set_printer(nullptr);
    CaptureTest::TearDown();
  }
  void show(const std::string& ansi) {
    h->remote_send("\x1b[2J\x1b[1;1H" + ansi);
    h->run_ms(300);
  }
};

TEST_F(ScreenPrint, RowsGoToThePrinterAsBytesWithCrLf) {
  start();
  CountingPrinter printer(100000);
  pc::set_printer(&printer);
  show("\x1b[1;31mred\x01x\r\n\r\nthird");
  const std::string before = h->dump();
  key(kPrtScr);
  EXPECT_EQ(session_state.print_screen_requested, 0);
  EXPECT_EQ(printer.jobs, 1);
  std::string expected = "red*x" + std::string(75, ' ') + "\r\n" + std::string(80, ' ') + "\r\n" +
                         "third" + std::string(75, ' ') + "\r\n";
  for (int row = 3; row < 24; ++row) expected += std::string(80, ' ') + "\r\n";
  expected += "\r\n";
  EXPECT_EQ(printer.bytes, expected);
  EXPECT_EQ(h->dump(), before) << "the message is gone";
}

// A print that went nowhere says so on the last row for two seconds (from
// a little after the key), then the screen is as it was.
TEST_F(ScreenPrint, APrinterThatFailsEndsThePrintWithALine) {
  start();
  CountingPrinter off_line(0, false);
  CountingPrinter out_of_paper(10);
  CountingPrinter refusing_the_job(100000);  // its end reports the loss
  refusing_the_job.fail_at_end = true;
  const struct {
    const char* name;
    CountingPrinter* printer;
    int attempts;
  } cases[] = {{"off line", &off_line, 0},
               {"out of paper", &out_of_paper, 11},           // nothing after the refused byte
               {"job lost", &refusing_the_job, 24 * 82 + 2},  // every row, then CR LF
               {"no printer", nullptr, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pc::set_printer(c.printer);
    const std::string before = h->dump();
    key(kPrtScr);
    const uint64_t shown_ms = h->now_ms();
    EXPECT_NE(h->row(last_row()).find("Impression de l'écran impossible"), std::string::npos)
        << h->row(last_row());
    EXPECT_TRUE(h->run_until([&] { return h->dump() == before; }, 5000)) << "the line stays";
    EXPECT_GE(h->now_ms() - shown_ms, 2000u);
    EXPECT_EQ(session_state.print_screen_requested, 0);
    if (c.printer) {
      EXPECT_EQ(c.printer->attempts, c.attempts);
    }
  }
}

TEST_F(ScreenPrint, TheAnsiPictureDrawsTheSameScreenThroughTheAnsiTerminal) {
  const std::filesystem::path art = zoka_test::test_data("ansi/bbs_door-blademaster.ans");
  ZOKA_NEEDS_TEST_DATA(art);
  start();
  auto printer = host::make_picture_printer(path("shot.ans"), host::PictureKind::kAnsi);
  pc::set_printer(printer.get());
  std::ifstream in(art, std::ios::binary);
  show(std::string(std::istreambuf_iterator<char>(in), {}) + "\x1b[0m\x1b[5;1H\x1b[5;44mblink");
  auto terminal_rows = [&] {
    std::string rows;
    for (int row = 0; row < 24; ++row)
      for (int col = 0; col < 80; ++col) {
        rows += static_cast<char>(h->char_at(col, row));
        rows += static_cast<char>(h->attr_at(col, row));
      }
    return rows;
  };
  const std::string shown = terminal_rows();
  const std::string before = h->dump();
  key(kPrtScr);
  // A moment on the last row says where the picture went.
  EXPECT_NE(h->row(last_row()).find("Écran copié dans " + path("shot.ans")), std::string::npos)
      << h->row(last_row());
  EXPECT_TRUE(h->run_until([&] { return h->dump() == before; }, 5000));
  const std::string picture = file("shot.ans");
  ASSERT_GT(picture.size(), 128u);
  const std::string sauce = picture.substr(picture.size() - 128);
  EXPECT_EQ(sauce.substr(0, 7), "SAUCE00");
  EXPECT_EQ(picture[picture.size() - 129], '\x1A');
  EXPECT_EQ(static_cast<uint8_t>(sauce[94]), 1);   // character data
  EXPECT_EQ(static_cast<uint8_t>(sauce[95]), 1);   // ANSi
  EXPECT_EQ(static_cast<uint8_t>(sauce[96]), 80);  // columns
  EXPECT_EQ(static_cast<uint8_t>(sauce[98]), 24);  // rows

  show("something else");
  ASSERT_NE(terminal_rows(), shown);
  h->remote_send(picture);
  h->run_ms(1000);
  const std::string replayed = terminal_rows();
  for (size_t i = 0; i < shown.size(); i += 2)
    if (replayed.substr(i, 2) != shown.substr(i, 2)) {
      ADD_FAILURE() << "cell " << i / 2 % 80 << "," << i / 160 << ": " << std::hex
                    << int(uint8_t(replayed[i])) << "/" << int(uint8_t(replayed[i + 1]))
                    << " instead of " << int(uint8_t(shown[i])) << "/"
                    << int(uint8_t(shown[i + 1]));
      break;
    }

  key(kPrtScr);
  EXPECT_TRUE(std::filesystem::exists(path("shot-1.ans"))) << "a second print keeps the first";
}

std::vector<host::ConsoleFont> load_fonts() {
  std::vector<host::ConsoleFont> fonts;
  for (const std::string& p : host::picture_font_paths()) {
    host::ConsoleFont font;
    if (font.load(p) && (fonts.empty() || font.height() == fonts.front().height()))
      fonts.push_back(std::move(font));
  }
  return fonts;
}

pc::ScreenPicture picture_of(const std::string& chars, const std::string& attrs) {
  pc::ScreenPicture p;
  p.cols = static_cast<uint8_t>(chars.size());
  p.rows = 1;
  for (size_t i = 0; i < chars.size(); ++i) {
    p.cells.push_back(static_cast<uint8_t>(chars[i]));
    p.cells.push_back(static_cast<uint8_t>(attrs[i]));
  }
  const uint8_t palette[16] = {0,    1,    2,    3,    4,    5,    0x14, 7,
                               0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  std::memcpy(p.palette, palette, 16);
  return p;
}

TEST(ScreenPictures, PngCellsAreDrawnWithTheConsoleFontInThePaletteColours) {
  const std::vector<host::ConsoleFont> fonts = load_fonts();
  if (fonts.empty()) GTEST_SKIP() << "no console font installed";
  ASSERT_EQ(fonts.front().height(), 16);
  // A full block in yellow on blue, a space on red with blink (dark red
  // background), a box corner and an accented letter.
  const pc::ScreenPicture picture = picture_of("\xDB \xC9\x82", "\x1E\xC7\x17\x17");
  const host::RgbImage image = host::render_picture(picture, fonts);
  ASSERT_EQ(image.width, 32);
  ASSERT_EQ(image.height, 16);
  auto pixel = [&](int x, int y) {
    const uint8_t* p = &image.pixels[3 * (y * image.width + x)];
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(pixel(x, y), 0xFFFF55) << x << "," << y;
  EXPECT_EQ(pixel(12, 8), 0xAA0000);
  int lit = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 16; x < 32; ++x) lit += pixel(x, y) == 0xAAAAAA;
  EXPECT_GT(lit, 20) << "the corner and the letter have glyphs";

  char pattern[] = "/tmp/zoka-png-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string file = std::string(pattern) + "/s.png";
  ASSERT_TRUE(host::write_png(file, image));
  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&read, file.c_str()));
  EXPECT_EQ(read.width, 32u);
  EXPECT_EQ(read.height, 16u);
  png_image_free(&read);
  std::filesystem::remove_all(pattern);
}

TEST(ScreenPictures, TextPictureIsUtf8WithoutTrailingBlanks) {
  const pc::ScreenPicture picture =
      picture_of("\xC9\xCD caf\x82  ", "\x07\x07\x07\x07\x07\x07\x07\x07\x07\x07");
  EXPECT_EQ(host::text_picture(picture), "\xE2\x95\x94\xE2\x95\x90 caf\xC3\xA9\n");
}

TEST(ScreenPictures, FreeNamesKeepEarlierPictures) {
  char pattern[] = "/tmp/zoka-pic-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string base = std::string(pattern) + "/s.ans";
  EXPECT_EQ(host::free_picture_path(base), base);
  std::ofstream(base) << "x";
  EXPECT_EQ(host::free_picture_path(base), std::string(pattern) + "/s-1.ans");
  std::ofstream(std::string(pattern) + "/s-1.ans") << "x";
  EXPECT_EQ(host::free_picture_path(base), std::string(pattern) + "/s-2.ans");
  std::filesystem::remove_all(pattern);
}

// The host's printers from the environment: a file of printed bytes, and
// lp on PATH (here a script that keeps its job and its arguments).
TEST(HostPrinters, AFileCollectsTheBytesAndLpGetsEachPrintAsAJob) {
  char pattern[] = "/tmp/zoka-lp-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  auto print = [](pc::PrinterDevice& printer, const std::string& bytes) {
    ASSERT_TRUE(printer.start_job());
    for (char c : bytes) ASSERT_TRUE(printer.put(static_cast<uint8_t>(c)));
    printer.end_job();
  };
  const char* old_path = std::getenv("PATH");
  const std::string saved_path = old_path ? old_path : "";

  setenv("ZOKA_PRINTER", (dir + "/lpt.out").c_str(), 1);
  auto file = host::printer_from_environment();
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->takes_pictures());
  print(*file, "one\r\n");
  print(*file, "two\r\n");
  std::ifstream lpt(dir + "/lpt.out", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(lpt), {}), "one\r\ntwo\r\n");

  unsetenv("ZOKA_PRINTER");
  std::ofstream(dir + "/lp") << "#!/bin/sh\necho \"$*\" > " << dir << "/args\ncat > " << dir
                             << "/job\necho request id is x-1\n";
  chmod((dir + "/lp").c_str(), 0755);
  setenv("PATH", (dir + ":" + saved_path).c_str(), 1);
  auto spool = host::printer_from_environment();
  setenv("PATH", saved_path.c_str(), 1);
  ASSERT_NE(spool, nullptr);
  print(*spool, "screen\r\n");
  std::ifstream job(dir + "/job", std::ios::binary), args(dir + "/args");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(job), {}), "screen\r\n");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(args), {}), "-s\n");

  setenv("PATH", dir.c_str(), 1);  // no lp at all, and no setting: off line
  std::filesystem::remove(dir + "/lp");
  EXPECT_EQ(host::printer_from_environment(), nullptr);
  setenv("PATH", saved_path.c_str(), 1);
  std::filesystem::remove_all(dir);
}

// An lp that never ends (its spooler gone) is ended once its patience is
// over, with what it started, and the print fails: the program is not
// held. The test's own limit ends that lp if the print does not return.
TEST(HostPrinters, AnLpThatNeverEndsIsEndedAndThePrintFails) {
  char pattern[] = "/tmp/zoka-lp-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  std::ofstream(dir + "/lp") << "#!/bin/sh\necho $$ > " << dir << "/pid.part\nmv " << dir
                             << "/pid.part " << dir << "/pid\nexec sleep infinity\n";
  chmod((dir + "/lp").c_str(), 0755);
  auto spool = host::make_spool_printer(dir + "/lp", std::chrono::milliseconds(300));
  ASSERT_TRUE(spool->start_job());
  for (char c : std::string("screen\r\n")) ASSERT_TRUE(spool->put(static_cast<uint8_t>(c)));
  auto printed = std::async(std::launch::async, [&] { return spool->end_job(); });
  const bool returned = printed.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  if (!returned) {
    pid_t lp = 0;
    std::ifstream(dir + "/pid") >> lp;
    if (lp > 0) kill(lp, SIGKILL);
  }
  EXPECT_TRUE(returned) << "the print waited for lp past its patience";
  EXPECT_FALSE(printed.get());
  pid_t lp = 0;
  std::ifstream(dir + "/pid") >> lp;
  ASSERT_GT(lp, 0);
  EXPECT_NE(kill(lp, 0), 0);  // ended and reaped
  std::filesystem::remove_all(dir);
}

TEST(ConsoleFontFile, BrokenFontsAreRefused) {
  host::ConsoleFont font;
  EXPECT_FALSE(font.parse({}));
  EXPECT_FALSE(font.parse({0x36, 0x04, 0x00, 16}));  // no Unicode table
  std::vector<uint8_t> cut = {0x36, 0x04, 0x02, 16};
  cut.resize(100);  // far fewer glyph bytes than 256 x 16
  EXPECT_FALSE(font.parse(cut));
  std::vector<uint8_t> tiny = {0x36, 0x04, 0x02, 2};
  tiny.resize(4 + 256 * 2, 0xFF);
  tiny.insert(tiny.end(), {'A', 0, 0xFF, 0xFF});  // glyph 0 is 'A'
  ASSERT_TRUE(font.parse(tiny));
  EXPECT_NE(font.glyph(U'A'), nullptr);
  EXPECT_EQ(font.glyph(U'B'), nullptr);
}

}  // namespace
}  // namespace zoka_test
