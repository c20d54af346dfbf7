// The character writer and the erase, insert, delete and scroll primitives
// of the terminal emulators, with their limits.
#include "screen/cells.h"
#include "screen_fixture.h"

using PrimitivesTest = ScreenTest;

TEST_F(PrimitivesTest, PutCharWritesAdvancesAndMovesHardwareCursor) {
  screen_state.text_attr = 0x1E;
  goto_xy(3, 4);
  put_char('A');
  EXPECT_EQ(read_char_at(3, 4), 'A');
  EXPECT_EQ(read_attr_at(3, 4), 0x1E);
  EXPECT_EQ(screen_state.cursor_col, 4);
  EXPECT_EQ(pc::video_state().cursor_col, 4);
  EXPECT_EQ(pc::video_state().cursor_row, 4);
}

TEST_F(PrimitivesTest, PutCharWrapsAtRightMarginAndScrollsAtBottom) {
  put_text_at(0, 0, "top line", 0x07);
  put_text_at(0, 24, "status", 0x70);
  goto_xy(79, 23);
  put_char('x');
  EXPECT_EQ(read_char_at(79, 22), 'x');  // scrolled up one row
  EXPECT_EQ(screen_state.cursor_col, 0);
  EXPECT_EQ(screen_state.cursor_row, 23);
  EXPECT_EQ(row_text(0, 0, 8), std::string(8, ' '));
  EXPECT_EQ(row_text(24, 0, 6), "status");  // below bottom_row: untouched

  goto_xy(79, 10);
  put_char('y');
  EXPECT_EQ(screen_state.cursor_col, 0);
  EXPECT_EQ(screen_state.cursor_row, 11);
}

TEST_F(PrimitivesTest, PutCharWithoutWrapStaysOnLastColumn) {
  screen_state.wrap_mode = 0;
  screen_state.right_margin = 39;
  goto_xy(39, 5);
  put_char('a');
  put_char('b');
  EXPECT_EQ(read_char_at(39, 5), 'b');
  EXPECT_EQ(screen_state.cursor_col, 39);
  EXPECT_EQ(screen_state.cursor_row, 5);
}

TEST_F(PrimitivesTest, ScrollFillUsesTheEmulatorsAttributeWhileSet) {
  screen_state.text_attr = 0x1E;
  uint8_t fill = 0x47;
  screen_state.fill_attr = &fill;
  scroll_window_up(1, 0, 0, 79, 23);
  EXPECT_EQ(read_attr_at(0, 23), 0x47);
  fill = 0;
  scroll_window_up(1, 0, 0, 79, 23);
  EXPECT_EQ(read_attr_at(0, 23), 0x1E);
  fill = 0x47;
  screen_state.fill_attr = nullptr;
  delete_lines(1, 0x30);
  EXPECT_EQ(read_attr_at(0, 23), 0x30);
}

TEST_F(PrimitivesTest, ZeroLineScrollChangesNothing) {
  fill_row_letters(5);
  scroll_window_up(0, 0, 0, 79, 23);
  scroll_window_down(0, 0, 0, 79, 23);
  EXPECT_EQ(read_char_at(0, 5), '!');
}

TEST_F(PrimitivesTest, BackTab) {
  struct Case {
    uint8_t from_col, n, to_col;
  } cases[] = {{10, 1, 8}, {8, 1, 0}, {0, 1, 0}, {17, 2, 8}, {17, 3, 0}, {17, 4, 17}, {79, 1, 72}};
  for (const Case& c : cases) {
    goto_xy(c.from_col, 6);
    back_tab(c.n);
    EXPECT_EQ(screen_state.cursor_col, c.to_col) << int(c.from_col) << " n " << int(c.n);
    EXPECT_EQ(screen_state.cursor_row, 6);
  }
  screen_state.right_margin = 39;  // Videotex width: stops from 40 on do not count
  goto_xy(79, 6);
  back_tab(1);
  EXPECT_EQ(screen_state.cursor_col, 32);
}

TEST_F(PrimitivesTest, DeleteCharsKeepsLastCell) {
  fill_row_letters(7);
  goto_xy(0, 7);
  delete_chars(1);
  EXPECT_EQ(read_char_at(0, 7), '!' + 1);
  EXPECT_EQ(read_char_at(78, 7), '!' + 79);
  EXPECT_EQ(read_char_at(79, 7), '!' + 79);

  fill_row_letters(7);
  goto_xy(70, 7);
  delete_chars(255);
  for (int col = 70; col < 80; ++col) EXPECT_EQ(read_char_at(col, 7), '!' + 79);
  EXPECT_EQ(read_char_at(69, 7), '!' + 69);
  EXPECT_EQ(read_char_at(0, 8), ' ');
}

TEST_F(PrimitivesTest, InsertBlanksShiftsRightAndDropsLastCells) {
  fill_row_letters(7);
  screen_state.text_attr = 0x4E;
  goto_xy(5, 7);
  insert_blanks(2, ' ');
  EXPECT_EQ(row_text(7, 4, 4), std::string(1, '!' + 4) + "  " + std::string(1, '!' + 5));
  EXPECT_EQ(read_attr_at(5, 7), 0x4E);
  EXPECT_EQ(read_char_at(79, 7), '!' + 77);

  goto_xy(75, 7);
  insert_blanks(200, '-');
  EXPECT_EQ(row_text(7, 75, 5), "-----");
  EXPECT_EQ(read_char_at(0, 8), ' ');  // nothing spilled onto the next row
}

TEST_F(PrimitivesTest, EraseWithinTheCursorRow) {
  struct Case {
    void (*erase)(uint8_t);
    const char* expected;  // columns 0..9 of the row after erasing from column 4
  } cases[] = {
      {erase_to_eol, "ABCD      "},
      {erase_from_bol, "     FGHIJ"},
      {erase_line, "          "},
  };
  for (const Case& c : cases) {
    clear_screen(0x07);
    put_text_at(0, 3, "ABCDEFGHIJ", 0x07);
    put_text_at(70, 3, "tail", 0x07);
    put_text_at(0, 4, "next", 0x07);
    goto_xy(4, 3);
    c.erase(0x1F);
    EXPECT_EQ(row_text(3, 0, 10), c.expected);
    EXPECT_EQ(row_text(4, 0, 4), "next");
  }
  EXPECT_EQ(row_text(3, 70, 4), "    ");
  EXPECT_EQ(read_attr_at(79, 3), 0x1F);
}

TEST_F(PrimitivesTest, EraseToAndFromScreenEnds) {
  for (int row = 0; row < 25; ++row) fill_row_letters(row);
  goto_xy(10, 12);
  erase_to_eos(0x1F);
  EXPECT_EQ(read_char_at(9, 12), '!' + 9);
  EXPECT_EQ(read_char_at(10, 12), ' ');
  EXPECT_EQ(read_char_at(79, 23), ' ');
  EXPECT_EQ(read_char_at(0, 24), '!');  // the status row stays

  screen_state.status_hidden = 1;
  erase_to_eos(0x1F);
  EXPECT_EQ(read_char_at(0, 24), ' ');

  for (int row = 0; row < 25; ++row) fill_row_letters(row);
  goto_xy(10, 12);
  erase_from_bos(0x1F);
  EXPECT_EQ(read_char_at(0, 0), ' ');
  EXPECT_EQ(read_char_at(10, 12), ' ');
  EXPECT_EQ(read_char_at(11, 12), '!' + 11);
}

TEST_F(PrimitivesTest, ClearTerminal) {
  for (int row = 0; row < 25; ++row) fill_row_letters(row);
  screen_state.window_left = 2;
  screen_state.window_top = 1;
  clear_terminal(0);
  EXPECT_EQ(read_attr_at(0, 0), 0x07);
  EXPECT_EQ(read_char_at(79, 23), ' ');
  EXPECT_EQ(read_char_at(0, 24), '!');
  EXPECT_EQ(screen_state.cursor_col, 2);
  EXPECT_EQ(screen_state.cursor_row, 1);

  screen_state.colour_active = 0;
  clear_terminal(0x1F);
  EXPECT_EQ(read_attr_at(5, 5), 0x07);
}

TEST_F(PrimitivesTest, InsertAndDeleteLinesBetweenCursorAndLastTerminalRow) {
  for (int row = 0; row < 25; ++row) fill_row_letters(row);
  put_text_at(0, 10, "row10", 0x07);
  put_text_at(0, 23, "row23", 0x07);
  goto_xy(5, 10);
  insert_lines(2, 0x1F);
  EXPECT_EQ(read_char_at(0, 10), ' ');
  EXPECT_EQ(read_attr_at(0, 11), 0x1F);
  EXPECT_EQ(row_text(12, 0, 5), "row10");
  EXPECT_EQ(read_char_at(0, 24), '!');

  delete_lines(2, 0x1F);
  EXPECT_EQ(row_text(10, 0, 5), "row10");
  EXPECT_EQ(read_char_at(0, 23), ' ');

  goto_xy(0, 24);  // on the status row: nothing
  insert_lines(1, 0x1F);
  delete_lines(1, 0x1F);
  EXPECT_EQ(read_char_at(0, 24), '!');
}

TEST_F(PrimitivesTest, ScrollUpToCursor) {
  for (int row = 0; row < 25; ++row) fill_row_letters(row);
  put_text_at(0, 5, "row5", 0x07);
  goto_xy(7, 5);
  scroll_up_to_cursor(2, 0x1F);
  EXPECT_EQ(row_text(3, 0, 4), "row5");
  EXPECT_EQ(screen_state.cursor_row, 4);
  EXPECT_EQ(screen_state.cursor_col, 7);
  EXPECT_EQ(read_char_at(6, 4), ' ');  // scrolled in blank
  EXPECT_EQ(read_char_at(0, 6), '!');  // below the cursor: untouched

  goto_xy(7, 0);  // on the top row: nothing
  scroll_up_to_cursor(1, 0x1F);
  EXPECT_EQ(screen_state.cursor_row, 0);
}

TEST_F(PrimitivesTest, ScrollUpToCursorKeepsTheCursorOnScreenForLargeCounts) {
  goto_xy(7, 5);
  scroll_up_to_cursor(200, 0x1F);
  EXPECT_EQ(screen_state.cursor_row, 0);
  EXPECT_EQ(screen_state.cursor_col, 7);
}

TEST_F(PrimitivesTest, ScrollDownFromCursor) {
  for (int row = 0; row < 25; ++row) fill_row_letters(row);
  put_text_at(0, 5, "row5", 0x07);
  goto_xy(7, 5);
  scroll_down_from_cursor(3, 0x1F);
  EXPECT_EQ(row_text(8, 0, 4), "row5");
  EXPECT_EQ(screen_state.cursor_row, 7);
  EXPECT_EQ(read_char_at(8, 7), ' ');
  EXPECT_EQ(read_char_at(0, 4), '!');  // above the cursor: untouched

  goto_xy(0, 21);
  scroll_down_from_cursor(3, 0x1F);  // 21 + 3 > 23: nothing
  scroll_down_from_cursor(250, 0x1F);
  EXPECT_EQ(screen_state.cursor_row, 21);
}

TEST_F(PrimitivesTest, BackTabWithZeroCountStaysInsideTheStops) {
  screen_state.right_margin = 255;
  screen_state.cursor_col = 200;  // as far right as a server can push it
  back_tab(0);
  EXPECT_EQ(screen_state.cursor_col, 200);
  goto_xy(10, 3);
  back_tab(0);  // the stop at or after the cursor
  EXPECT_EQ(screen_state.cursor_col, 16);
}
