// The headless front-end of in-process tests: the take-over rule of the
// real one, and the screen dump that golden files hold.
#include <gtest/gtest.h>

#include "host/terminal/headless_frontend.h"
#include "pc/dos.h"
#include "pc/video.h"
#include "support/golden.h"

namespace {

void put_text(int col, int row, const char* cp437, uint8_t attr) {
  uint8_t* cell = pc::video_memory() + 2 * (row * pc::video_state().columns + col);
  for (; *cp437 != '\0'; ++cp437, cell += 2) {
    cell[0] = static_cast<uint8_t>(*cp437);
    cell[1] = attr;
  }
}

TEST(HeadlessFrontend, StandardOutputIsKeptUntilTheScreenShowsSomething) {
  pc::bios_set_video_mode(3);
  host::HeadlessFrontend frontend;
  pc::dos_write_stdout("message de demarrage\n");
  frontend.refresh();
  EXPECT_FALSE(frontend.screen_taken());
  EXPECT_EQ(frontend.stdout_text(), "message de demarrage\n");

  put_text(0, 0, "ZOKA", 0x1F);
  frontend.refresh();
  ASSERT_TRUE(frontend.screen_taken());
  pc::bios_set_cursor_position(0, 3);
  pc::dos_write_stdout("OK\n");
  EXPECT_EQ(frontend.row(3), "OK");
  EXPECT_EQ(frontend.stdout_text(), "message de demarrage\n") << "nothing more kept";
  EXPECT_EQ(pc::video_state().cursor_row, 4);
}

TEST(HeadlessFrontend, DumpOfAKnownScreen) {
  pc::bios_set_video_mode(3);
  host::HeadlessFrontend frontend;
  put_text(0, 0, "\xC9\xCD\xCD\xBB Menu \x82t\x82", 0x1F);
  put_text(2, 1, "clignote", 0x8E);
  put_text(79, 24, "\xB1", 0x70);
  pc::bios_set_palette_register(6, 0x26);
  pc::bios_set_cursor_position(5, 1);
  pc::bios_set_cursor_shape(0x20, 7);
  EXPECT_EQ(frontend.row(0), "╔══╗ Menu été");
  EXPECT_TRUE(zoka_test::matches_golden("headless_known_screen.txt", frontend.dump()));
}

TEST(HeadlessFrontend, DumpFollowsTheRowMode) {
  pc::bios_set_video_mode(3);
  pc::bios_load_rom_font(0x12);
  host::HeadlessFrontend frontend;
  put_text(0, 49, "bas", 0x07);
  const std::string dump = frontend.dump();
  EXPECT_EQ(dump.rfind("screen 80x50 colour cursor 0,0 line\n", 0), 0u) << dump.substr(0, 60);
  EXPECT_EQ(frontend.row(49), "bas");
}

}  // namespace
