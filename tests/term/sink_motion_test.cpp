// The screen sink's motion bytes: TAB fills, backspaces at the edge and
// in the middle, destructive motion, CR and LF, and what the back-log keeps.
#include <string>

#include "terminal_fixture.h"

namespace {

// Puts motion bytes straight into screen_sink and checks three things together: the cursor, the
// cells of the row and the bytes kept in the back-log. Rows are first filled with a distinct
// character per column, so a blanked or shifted cell shows at once. destructive_motion is a
// one-shot switch: at 0 the next backspace or space just moves the cursor, and the sink sets it
// back to 1.
constexpr uint8_t kRow = 5;

// "ABCDEFGH..." across the whole row.
void fill_row_letters(uint8_t row) {
  // Column 0 gets '!' and column 79 gets 'p'; no column gets a space, so a blank cell was surely
  // erased.
  for (int col = 0; col < 80; ++col) {
    const char text[2] = {static_cast<char>('!' + col), 0};
    put_text_at(static_cast<uint8_t>(col), row, text, 0x07);
  }
}

// Must stay the same mapping as fill_row_letters, since the tests use it to predict untouched
// cells.
char letter_of(int col) {
  return static_cast<char>('!' + col);
}

using SinkMotionTest = TerminalTest;

// Stops are 8 columns apart and the back-log gets one TAB byte per cell crossed. From column 3 the
// stop is 8: 5 blanks, 5 TABs. From 75 the stop would be 80: 5 blanks again, then the cursor goes
// to column 0 of the next row with wrap on, or rests at 79 with wrap off.
TEST_F(SinkMotionTest, TabFillsToTheNextStop) {
  struct Case {
    uint8_t wrap_mode;
    uint8_t start_col;
    uint8_t end_col;
    uint8_t end_row;
    int spaces;  // cells blanked from start_col, and TAB bytes stored
  } cases[] = {
      {1, 0, 8, kRow, 8},      {1, 3, 8, kRow, 5},      {1, 64, 72, kRow, 8},
      {1, 72, 0, kRow + 1, 8}, {1, 75, 0, kRow + 1, 5}, {1, 79, 0, kRow + 1, 1},
      {0, 72, 79, kRow, 8},    {0, 75, 79, kRow, 5},    {0, 79, 79, kRow, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "wrap " << int(c.wrap_mode) << " from col " << int(c.start_col));
    // Empties the back-log, which would otherwise still hold the TABs of the previous case.
    ASSERT_TRUE(backlog_init());
    fill_row_letters(kRow);
    fill_row_letters(kRow + 1);
    screen_state.wrap_mode = c.wrap_mode;
    cursor_to(c.start_col, kRow);

    screen_sink('\t');

    EXPECT_EQ(screen_state.cursor_col, c.end_col);
    EXPECT_EQ(screen_state.cursor_row, c.end_row);
    EXPECT_EQ(backlog_text(), std::string(c.spaces, '\t'));
    for (int col = 0; col < 80; ++col) {
      const bool blanked = col >= c.start_col && col < c.start_col + c.spaces;
      EXPECT_EQ(read_char_at(col, kRow), blanked ? ' ' : letter_of(col)) << "col " << col;
    }
    // The next row is left alone: the wrap only moves the cursor to it.
    EXPECT_EQ(row_text(kRow + 1)[0], letter_of(0));
  }
}

TEST_F(SinkMotionTest, TabOnTheLastRowScrollsWhenItWraps) {
  fill_row_letters(23);
  cursor_to(76, 23);
  screen_sink('\t');
  EXPECT_EQ(screen_state.cursor_col, 0);
  EXPECT_EQ(screen_state.cursor_row, 23);
  std::string scrolled;
  // The TAB blanks columns 76 to 79 before the scroll, so the row arrives on row 22 with its
  // letters up to column 75 and four spaces behind them.
  for (int col = 70; col < 76; ++col) scrolled += letter_of(col);
  EXPECT_EQ(row_text(22, 70, 10), scrolled + "    ");
  EXPECT_EQ(row_text(23), std::string(80, ' '));
}

// The margin is a column the cursor may occupy: 35 plus 5 gives 40, which doesn't pass it, so no
// wrap follows.
TEST_F(SinkMotionTest, TabWithANarrowMarginStopsOnIt) {
  // A 40-column terminal area: the stop at 40 is the margin itself.
  screen_state.right_margin = 40;
  cursor_to(35, kRow);
  screen_sink('\t');
  EXPECT_EQ(screen_state.cursor_col, 40);
  EXPECT_EQ(screen_state.cursor_row, kRow);
  EXPECT_EQ(backlog_text(), std::string(5, '\t'));
}

// The left edge is scroll_left, not column 0, as the case at 10 shows. A backspace there must not
// take the 'q' out of the back-log, nor use up a pending non-destructive move: destructive_motion
// stays 0 in the second case.
TEST_F(SinkMotionTest, BackspaceAtTheLeftEdgeChangesNothing) {
  struct Case {
    uint8_t scroll_left;
    uint8_t destructive;
  } cases[] = {{0, 1}, {0, 0}, {10, 1}};
  for (const Case& c : cases) {
    ASSERT_TRUE(backlog_init());
    backlog_store('q');
    fill_row_letters(kRow);
    screen_state.scroll_left = c.scroll_left;
    destructive_motion = c.destructive;
    cursor_to(c.scroll_left, kRow);

    screen_sink('\b');

    EXPECT_EQ(screen_state.cursor_col, c.scroll_left);
    EXPECT_EQ(read_char_at(c.scroll_left, kRow), letter_of(c.scroll_left));
    EXPECT_EQ(backlog_text(), "q");
    EXPECT_EQ(destructive_motion, c.destructive);
  }
}

// The backspace removes the 'n' from the back-log as well as from the screen and isn't stored
// itself, so the log reads as the corrected word.
TEST_F(SinkMotionTest, DestructiveBackspaceCorrectsScreenAndBacklog) {
  cursor_to(0, kRow);
  for (char c : std::string("Bonjoun\br")) screen_sink(static_cast<uint8_t>(c));
  EXPECT_EQ(row_text(kRow, 0, 8), "Bonjour ");
  EXPECT_EQ(screen_state.cursor_col, 7);
  EXPECT_EQ(backlog_text(), "Bonjour");
}

// After a cursor-left key the server's echo (BS) must only move the
// cursor; the next BS erases again.
TEST_F(SinkMotionTest, NonDestructiveBackspaceMovesOnceThenErasesAgain) {
  cursor_to(0, kRow);
  for (char c : std::string("abc")) screen_sink(static_cast<uint8_t>(c));
  destructive_motion = 0;

  screen_sink('\b');
  EXPECT_EQ(screen_state.cursor_col, 2);
  EXPECT_EQ(row_text(kRow, 0, 3), "abc");
  EXPECT_EQ(backlog_text(), "abc");
  EXPECT_EQ(destructive_motion, 1);

  // The two erasures differ here: the screen loses the 'b' under the new cursor position, while
  // the back-log drops its newest byte, the 'c'.
  screen_sink('\b');
  EXPECT_EQ(screen_state.cursor_col, 1);
  EXPECT_EQ(row_text(kRow, 0, 3), "a c");
  EXPECT_EQ(backlog_text(), "ab");
}

TEST_F(SinkMotionTest, NonDestructiveSpaceMovesOnceThenWritesAgain) {
  fill_row_letters(kRow);
  cursor_to(10, kRow);
  destructive_motion = 0;

  screen_sink(' ');
  EXPECT_EQ(screen_state.cursor_col, 11);
  EXPECT_EQ(read_char_at(10, kRow), letter_of(10));
  EXPECT_EQ(destructive_motion, 1);

  screen_sink(' ');
  EXPECT_EQ(screen_state.cursor_col, 12);
  EXPECT_EQ(read_char_at(11, kRow), ' ');
  // Both spaces are stored, even the one that drew nothing.
  EXPECT_EQ(backlog_text(), "  ");

  // At the right margin a moving space stays there.
  cursor_to(79, kRow);
  // An ordinary glyph would be written here; the moving space neither writes past the margin nor
  // wraps to the next row.
  destructive_motion = 0;
  screen_sink(' ');
  EXPECT_EQ(screen_state.cursor_col, 79);
  EXPECT_EQ(screen_state.cursor_row, kRow);
}

// The added line feed is stored after the CR, so the back-log keeps "\r\n" although a single byte
// was received.
TEST_F(SinkMotionTest, CarriageReturnWithAndWithoutAddedLineFeed) {
  struct Case {
    uint8_t cr_adds_lf;
    uint8_t end_row;
    const char* stored;
  } cases[] = {{0, kRow, "\r"}, {1, kRow + 1, "\r\n"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(backlog_init());
    cr_adds_lf = c.cr_adds_lf;
    cursor_to(30, kRow);
    screen_sink('\r');
    EXPECT_EQ(screen_state.cursor_col, 0);
    EXPECT_EQ(screen_state.cursor_row, c.end_row);
    EXPECT_EQ(backlog_text(), c.stored);
  }
}

TEST_F(SinkMotionTest, CarriageReturnGoesToTheScrollLeftColumn) {
  screen_state.scroll_left = 4;
  cursor_to(30, kRow);
  screen_sink('\r');
  EXPECT_EQ(screen_state.cursor_col, 4);
}

TEST_F(SinkMotionTest, LineFeedKeepsTheColumnAndScrollsAtTheBottom) {
  cursor_to(12, 22);
  screen_sink('\n');
  EXPECT_EQ(screen_state.cursor_col, 12);
  EXPECT_EQ(screen_state.cursor_row, 23);

  fill_row_letters(23);
  put_text_at(0, 24, "status", 0x70);
  // The cursor is on row 23, the last of the scroll region, so the rows move up under it: the
  // letters go to row 22 and the cursor keeps its place.
  screen_sink('\n');
  EXPECT_EQ(screen_state.cursor_col, 12);
  EXPECT_EQ(screen_state.cursor_row, 23);
  EXPECT_EQ(row_text(22)[0], letter_of(0));
  EXPECT_EQ(row_text(23), std::string(80, ' '));
  EXPECT_EQ(row_text(24, 0, 6), "status");  // below the terminal area
  EXPECT_EQ(backlog_text(), "\n\n");
}

}  // namespace
