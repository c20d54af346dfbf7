// The one saved screen image: save, restore, a second save in a row, and
// the palette switch around windows.
#include <vector>

#include "screen_fixture.h"
#include "sound/music.h"

class SavedScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    sound_effects_active = 0;
  }
};

TEST_F(SavedScreenTest, WindowComesAndGoes) {
  put_text_at(30, 10, "under the window", 0x1E);
  goto_xy(4, 20);
  open_window(25, 8, 55, 14, 0x17);
  EXPECT_TRUE(screen_state.screen_saved);
  EXPECT_EQ(screen_state.saved_cursor_col, 4);
  EXPECT_EQ(screen_state.saved_cursor_row, 20);
  put_text_at(27, 10, "dialog text", 0x17);
  goto_xy(30, 12);

  close_window();
  EXPECT_FALSE(screen_state.screen_saved);
  EXPECT_EQ(screen_state.saved_screen, nullptr);
  EXPECT_EQ(row_text(10, 30, 16), "under the window");
  EXPECT_EQ(read_attr_at(30, 10), 0x1E);
  EXPECT_EQ(read_attr_at(24, 15), 0x07);  // shadow gone too
  EXPECT_EQ(screen_state.cursor_col, 4);
  EXPECT_EQ(screen_state.cursor_row, 20);
  EXPECT_EQ(pc::video_state().cursor_col, 4);
}

TEST_F(SavedScreenTest, SecondSaveReplacesTheFirst) {
  put_text_at(0, 0, "first", 0x07);
  save_screen();
  put_text_at(0, 0, "second", 0x07);
  goto_xy(9, 9);
  save_screen();
  put_text_at(0, 0, "third!", 0x07);
  restore_screen();
  EXPECT_EQ(row_text(0, 0, 6), "second");
  EXPECT_EQ(screen_state.cursor_row, 9);
  EXPECT_FALSE(screen_state.screen_saved);
  restore_screen();  // nothing held any more
  EXPECT_EQ(row_text(0, 0, 6), "second");
}

TEST_F(SavedScreenTest, RestoreWithoutSaveDoesNothing) {
  put_text_at(0, 0, "kept", 0x07);
  goto_xy(3, 3);
  restore_screen();
  EXPECT_EQ(row_text(0, 0, 4), "kept");
  EXPECT_EQ(screen_state.cursor_col, 3);
}

TEST_F(SavedScreenTest, RestoreAfterTheRowModeShrankStaysInsideTheScreen) {
  set_lines_50(false);
  put_text_at(0, 49, "bottom of 50", 0x07);
  put_text_at(0, 3, "row three", 0x07);
  save_screen();
  set_lines_25(false);
  uint8_t* past = screen_state.video_memory + 2 * 80 * 25;
  past[0] = 'Z';
  restore_screen();
  EXPECT_EQ(row_text(3, 0, 9), "row three");
  EXPECT_EQ(past[0], 'Z');
}

TEST_F(SavedScreenTest, WindowsShowNormalColoursOverVideotex) {
  screen_state.videotex_palette = 1;
  videotex_palette_on();
  save_screen();
  EXPECT_EQ(pc::video_state().palette[6], 0x14);
  restore_screen();
  EXPECT_EQ(pc::video_state().palette[6], 0x26);
  screen_state.videotex_palette = 0;
  save_screen();
  restore_screen();
  EXPECT_EQ(pc::video_state().palette[6], 0x14);
}

TEST_F(SavedScreenTest, RestoreRowAndColumnFromAnImage) {
  for (int row = 0; row < 25; ++row) fill_row_letters(row);
  std::vector<uint8_t> image(screen_state.video_memory, screen_state.video_memory + 2 * 80 * 25);
  clear_screen(0x07);
  restore_row(image.data(), 6);
  EXPECT_EQ(read_char_at(0, 6), '!');
  EXPECT_EQ(read_char_at(79, 6), '!' + 79);
  EXPECT_EQ(read_attr_at(40, 6), 0x1E);
  EXPECT_EQ(read_char_at(0, 7), ' ');

  screen_state.window_top = 2;
  restore_column(image.data(), 12);
  EXPECT_EQ(read_char_at(12, 1), ' ');
  EXPECT_EQ(read_char_at(12, 2), '!' + 12);
  EXPECT_EQ(read_char_at(12, 23), '!' + 12);
  EXPECT_EQ(read_char_at(12, 24), ' ');  // up to max_row - 1 only
  EXPECT_EQ(read_char_at(13, 10), ' ');
}
