// Texts, cells and attributes in the text memory, with the monochrome rule.
#include "screen_fixture.h"

using TextTest = ScreenTest;

TEST_F(TextTest, MonochromeRuleKeepsOnlyHighlight) {
  struct Case {
    uint8_t colour_active, attr, stored;
  } cases[] = {
      {0, 0x1F, 0x07}, {0, 0x70, 0x70}, {0, 0x17, 0x07}, {0, 0x4E, 0x07},
      {1, 0x1F, 0x1F}, {1, 0x70, 0x70}, {1, 0x4E, 0x4E},
  };
  // With colour off, 0x70 passes unchanged while 0x1F, 0x17 and 0x4E all become 0x07; with colour
  // on, each attribute is stored as given. Both cells of "Xy" are read, so the reduction has to
  // reach each character.
  for (const Case& c : cases) {
    screen_state.colour_active = c.colour_active;
    EXPECT_EQ(put_text_at(10, 3, "Xy", c.attr), 2);
    EXPECT_EQ(read_attr_at(10, 3), c.stored) << std::hex << int(c.attr);
    EXPECT_EQ(read_attr_at(11, 3), c.stored);
  }
}

TEST_F(TextTest, TextPastLastColumnContinuesOnNextRow) {
  // Columns 75 to 79 take "01234" and the other five digits start row 5 at column 0. The result
  // counts cells over both rows, hence 10.
  EXPECT_EQ(put_text_at(75, 4, "0123456789", 0x17), 10);
  EXPECT_EQ(row_text(4, 75, 5), "01234");
  EXPECT_EQ(row_text(5, 0, 5), "56789");
  EXPECT_EQ(read_attr_at(4, 5), 0x17);
  EXPECT_EQ(read_char_at(5, 5), ' ');
}

TEST_F(TextTest, TextStopsAtLastCellOfScreen) {
  // A cell is two bytes, character then attribute, so 2 * 80 * 25 = 4000 is the first offset
  // behind the last cell. The 'Q' there shows any overrun.
  uint8_t* past_screen = screen_state.video_memory + 2 * 80 * 25;
  past_screen[0] = 'Q';
  EXPECT_EQ(put_text_at(78, 24, "abcdef", 0x07), 2);
  EXPECT_EQ(row_text(24, 78, 2), "ab");
  EXPECT_EQ(past_screen[0], 'Q');
}

TEST_F(TextTest, PositionsOffScreenAreIgnored) {
  EXPECT_EQ(put_text_at(80, 0, "x", 0x07), 0);
  EXPECT_EQ(put_text_at(0, 25, "x", 0x07), 0);
  goto_xy(12, 7);
  // Each of these two calls breaks one limit. The whole move is dropped, so the valid row 3 or
  // column 3 is not taken either.
  goto_xy(80, 3);
  goto_xy(3, 25);
  EXPECT_EQ(screen_state.cursor_col, 12);
  EXPECT_EQ(screen_state.cursor_row, 7);
  EXPECT_EQ(pc::video_state().cursor_col, 12);
  EXPECT_EQ(pc::video_state().cursor_row, 7);
  EXPECT_EQ(read_char_at(80, 0), 0);
  set_attr_at(0, 25, 0x70);  // must not write anywhere
}

TEST_F(TextTest, PutTextDoesNotMoveCursor) {
  goto_xy(5, 5);
  put_text_at(20, 10, "hello", 0x07);
  EXPECT_EQ(pc::video_state().cursor_col, 5);
  EXPECT_EQ(pc::video_state().cursor_row, 5);
}

TEST_F(TextTest, ClearScreenFillsEveryCellAndHomesCursor) {
  put_text_at(0, 0, "junk", 0x4E);
  put_text_at(79, 24, "z", 0x4E);
  goto_xy(40, 12);
  clear_screen(0x1F);
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) {
      // ASSERT stops at the first wrong cell instead of reporting up to 4000 failures.
      ASSERT_EQ(read_char_at(col, row), ' ');
      ASSERT_EQ(read_attr_at(col, row), 0x1F);
    }
  EXPECT_EQ(screen_state.cursor_col, 0);
  EXPECT_EQ(screen_state.cursor_row, 0);
  EXPECT_EQ(screen_state.text_attr, 0x1F);
  // Bit 0x20 of the cursor start line hides the cursor, so it must be clear afterwards.
  EXPECT_EQ(pc::video_state().cursor_start & 0x20, 0);

  screen_state.colour_active = 0;
  clear_screen(0x70);  // erasing is always plain on a monochrome screen
  EXPECT_EQ(read_attr_at(3, 3), 0x07);
  EXPECT_EQ(screen_state.text_attr, 0x07);
}

TEST_F(TextTest, FillAttrRectChangesOnlyAttributesBoundsIncluded) {
  put_text_at(10, 5, "abcdef", 0x07);
  // Columns 11 to 13 of rows 5 and 6 change; columns 10 and 14 and row 7 are the neighbours that
  // must not.
  fill_attr_rect(11, 5, 13, 6, 0x30);
  EXPECT_EQ(read_attr_at(10, 5), 0x07);
  EXPECT_EQ(read_attr_at(11, 5), 0x30);
  EXPECT_EQ(read_attr_at(13, 6), 0x30);
  EXPECT_EQ(read_attr_at(14, 5), 0x07);
  EXPECT_EQ(read_attr_at(12, 7), 0x07);
  EXPECT_EQ(row_text(5, 10, 6), "abcdef");

  screen_state.colour_active = 0;
  // Equal corners still cover one cell. Here 0x30 becomes 0x70, not 0x07.
  fill_attr_rect(0, 0, 0, 0, 0x30);
  EXPECT_EQ(read_attr_at(0, 0), 0x70);
  fill_attr_rect(70, 20, 255, 255, 0x30);  // clipped at the screen's edge
  EXPECT_EQ(read_attr_at(79, 24), 0x70);
}
