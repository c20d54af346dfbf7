// The screen sink's printable bytes, insert mode, the bell and ENQ.
#include <cstdio>
#include <string>

#include "terminal_fixture.h"

namespace {

// Gives bytes directly to screen_sink, so what the TTY step does with a byte before drawing it
// plays no part here. Printable bytes must reach the screen and the back-log alike, while the bell
// reaches neither and ENQ depends on the terminal mode.
constexpr uint8_t kRow = 7;
constexpr uint8_t kEnq = 0x05;

using SinkTextTest = TerminalTest;

void sink_text(const std::string& text) {
  for (char c : text) screen_sink(static_cast<uint8_t>(c));
}

TEST_F(SinkTextTest, GlyphsGoToTheCursorInTheTextAttribute) {
  screen_state.text_attr = 0x1E;
  cursor_to(3, kRow);
  // Form feed and 0x01 are drawn as glyphs at this level. Seven bytes from column 3 leave the
  // cursor at 10.
  sink_text("Salut\x0C\x01");
  EXPECT_EQ(row_text(kRow, 3, 7), "Salut\x0C\x01");
  EXPECT_EQ(read_attr_at(3, kRow), 0x1E);
  EXPECT_EQ(screen_state.cursor_col, 10);
  EXPECT_EQ(backlog_text(), "Salut\x0C\x01");
}

TEST_F(SinkTextTest, InsertModeShiftsTheRestOfTheRow) {
  put_text_at(0, kRow, "ABCDEFG", 0x07);
  insert_mode = 1;
  cursor_to(5, kRow);
  screen_sink('X');
  // The 'F' and 'G' from column 5 on move right by one; the cells before the cursor stay.
  EXPECT_EQ(row_text(kRow, 0, 9), "ABCDEXFG ");
  EXPECT_EQ(screen_state.cursor_col, 6);
  EXPECT_EQ(backlog_text(), "X");
}

TEST_F(SinkTextTest, InsertModeLosesTheLastColumn) {
  std::string row;
  for (int col = 0; col < 80; ++col) row += static_cast<char>('0' + col % 10);
  put_text_at(0, kRow, row.c_str(), 0x07);
  insert_mode = 1;
  cursor_to(0, kRow);
  screen_sink('*');
  // The row doesn't spill over: the character of column 79 is dropped.
  EXPECT_EQ(row_text(kRow), "*" + row.substr(0, 79));
}

TEST_F(SinkTextTest, BellIsNotShownNorStored) {
  cursor_to(10, kRow);
  screen_sink(0x07);
  EXPECT_EQ(screen_state.cursor_col, 10);
  EXPECT_EQ(read_char_at(10, kRow), ' ');
  EXPECT_EQ(backlog_text(), "");
}

TEST_F(SinkTextTest, EnqIsAGlyphInTtyMode) {
  std::snprintf(answer_back_text, sizeof answer_back_text, "ZOKA-TEST");
  cursor_to(10, kRow);
  screen_sink(kEnq);
  EXPECT_EQ(read_char_at(10, kRow), kEnq);  // the club glyph
  EXPECT_EQ(backlog_text(), "\x05");
  EXPECT_EQ(sent(), "");
}

TEST_F(SinkTextTest, EnqSendsTheAnswerBackInAnsiAndQnxModes) {
  for (uint8_t mode : {uint8_t{1}, uint8_t{3}}) {
    SCOPED_TRACE(int(mode));
    ASSERT_TRUE(backlog_init());
    set_terminal_mode(mode);
    std::snprintf(answer_back_text, sizeof answer_back_text, "ZOKA-TEST^M");
    cursor_to(10, kRow);
    screen_sink(kEnq);
    // The "^M" in the text goes out as one CR byte. sent() also empties the line's record, so the
    // second mode starts from nothing.
    EXPECT_EQ(sent(), "ZOKA-TEST\r");
    EXPECT_EQ(read_char_at(10, kRow), ' ');
    EXPECT_EQ(screen_state.cursor_col, 10);
    EXPECT_EQ(backlog_text(), "");
  }
}

TEST_F(SinkTextTest, EnqWithoutAnAnswerBackCopySendsNothing) {
  set_terminal_mode(1);
  // A null pointer must be tolerated as having no answer to send.
  answer_back = nullptr;
  screen_sink(kEnq);
  EXPECT_EQ(sent(), "");
}

}  // namespace
