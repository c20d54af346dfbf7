// Control sequences: cursor motion in the scroll region, erasing, placing,
// and the wiring of the insert, delete and scroll primitives.
#include <string>

#include "ansi_fixture.h"

namespace {

struct MotionCase {
  const char* name;
  int col, row;       // cursor before
  const char* bytes;  // received
  int want_col, want_row;
};

class AnsiMotionTest : public AnsiTest, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(AnsiMotionTest, CursorEndsAt) {
  const MotionCase& c = GetParam();
  cursor_to(static_cast<uint8_t>(c.col), static_cast<uint8_t>(c.row));
  receive(c.bytes);
  EXPECT_EQ(cursor(), std::make_pair(c.want_col, c.want_row)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, AnsiMotionTest,
    ::testing::Values(MotionCase{"CupRowColumn", 0, 0, "\x1b[10;20H", 19, 9},
                      MotionCase{"CupHome", 30, 10, "\x1b[H", 0, 0},
                      MotionCase{"CupRowOnlyGoesToHomeColumn", 30, 10, "\x1b[5H", 0, 4},
                      MotionCase{"CupEmptyRow", 30, 10, "\x1b[;5H", 4, 0},
                      MotionCase{"CupZeroMeansOne", 30, 10, "\x1b[0;0f", 0, 0},
                      MotionCase{"CupOutsideTheScreenIgnored", 30, 10, "\x1b[26;1H", 30, 10},
                      MotionCase{"CupColumnOutsideIgnored", 30, 10, "\x1b[5;81H", 30, 10},
                      MotionCase{"CuuStopsAtTheTopMargin", 7, 3, "\x1b[25A", 7, 0},
                      MotionCase{"CuuBareMeansOne", 7, 3, "\x1b[A", 7, 2},
                      MotionCase{"CudStopsAtTheBottomMargin", 7, 20, "\x1b[9B", 7, 23},
                      MotionCase{"CufFive", 10, 4, "\x1b[5C", 15, 4},
                      MotionCase{"CufWrapsToTheNextRow", 78, 4, "\x1b[3C", 1, 5},
                      MotionCase{"CufStaysOnTheBottomRow", 78, 23, "\x1b[5C", 79, 23},
                      MotionCase{"CubWrapsToThePreviousRow", 1, 4, "\x1b[3D", 78, 3},
                      MotionCase{"CubStopsOnTheTopRow", 2, 0, "\x1b[9D", 0, 0},
                      MotionCase{"ChaColumn", 30, 6, "\x1b[10G", 9, 6},
                      MotionCase{"ChaGraveAccent", 30, 6, "\x1b[10`", 9, 6},
                      MotionCase{"ChaLastColumnsIgnored", 30, 6, "\x1b[79G", 30, 6},
                      MotionCase{"Cnl", 30, 6, "\x1b[2E", 0, 8},
                      MotionCase{"CnlPastTheTerminalIgnored", 30, 22, "\x1b[2E", 30, 22},
                      MotionCase{"Cpl", 30, 6, "\x1b[2F", 0, 4},
                      MotionCase{"CplAboveTheTopIgnored", 30, 1, "\x1b[2F", 30, 1},
                      MotionCase{"Hpr", 30, 6, "\x1b[5a", 35, 6},
                      MotionCase{"HprPastTheEdgeIgnored", 78, 6, "\x1b[5a", 78, 6},
                      MotionCase{"Vpa", 30, 6, "\x1b[12d", 30, 11},
                      MotionCase{"Vpr", 30, 6, "\x1b[3e", 30, 9},
                      MotionCase{"BackTab", 10, 6, "\x1b[Z", 8, 6},
                      MotionCase{"Nel", 30, 6,
                                 "\x1b"
                                 "E",
                                 0, 7},
                      MotionCase{"Ri", 30, 6, "\x1bM", 30, 5},
                      // ESC alone, then '[' '5' 'C' as separate bytes.
                      MotionCase{"SplitSequence", 10, 4,
                                 "\x1b"
                                 "["
                                 "5"
                                 "C",
                                 15, 4},
                      // CSI as one byte.
                      MotionCase{"EightBitCsi", 10, 4,
                                 "\x9b"
                                 "5C",
                                 15, 4},
                      // A third digit ends the parameters: 255 reads as 25.
                      MotionCase{"ThirdDigitStops", 0, 0, "\x1b[255C", 25, 0}),
    [](const ::testing::TestParamInfo<MotionCase>& info) { return info.param.name; });

TEST_F(AnsiTest, CuuAtTheTopMarginScrollsTheRegionDown) {
  fill_terminal_rows();
  cursor_to(5, 0);
  receive("\x1b[3A");
  EXPECT_EQ(cursor(), std::make_pair(5, 0));
  EXPECT_EQ(row_text(0), std::string(80, ' '));
  EXPECT_EQ(row_text(1), std::string(80, 'a'));
  EXPECT_EQ(row_text(23), std::string(80, 'w'));  // 'x' went out at the bottom
}

TEST_F(AnsiTest, CudPastTheBottomScrollsOnceWhateverTheCount) {
  fill_terminal_rows();
  cursor_to(5, 20);
  receive("\x1b[9B");
  EXPECT_EQ(row_text(0), std::string(80, 'b'));
  EXPECT_EQ(row_text(22), std::string(80, 'x'));
  EXPECT_EQ(row_text(23), std::string(80, ' '));
}

TEST_F(AnsiTest, OriginModeCountsRowsFromTheTopMargin) {
  receive("\x1b[5;20r\x1b[?6h");
  EXPECT_EQ(cursor(), std::make_pair(0, 4));
  receive("\x1b[2;3H");
  EXPECT_EQ(cursor(), std::make_pair(2, 5));
  receive("\x1b[3H");
  EXPECT_EQ(cursor(), std::make_pair(0, 6));
  receive("\x1b[?6l\x1b[2;3H");
  EXPECT_EQ(cursor(), std::make_pair(2, 1));
}

TEST_F(AnsiTest, EraseVariantsFollowTheByteBeforeTheFinal) {
  const struct {
    const char* bytes;
    const char* row4;  // row 4 after, cursor at column 5 of row 4
    bool row3_kept, row5_kept;
  } cases[] = {
      {"\x1b[J", "eeeee", true, false},  // to the end of the screen
      {"\x1b[0J", "eeeee", true, false},
      {"\x1b[1J", "      eee", false, true},  // from the start, cursor cell included
      {"\x1b[K", "eeeee     ", true, true},   // to the end of the line
      {"\x1b[1K", "      eee", true, true},   // from the start of the line
      {"\x1b[2K", "          ", true, true},
  };
  for (const auto& c : cases) {
    fill_terminal_rows();
    cursor_to(5, 4);
    receive(c.bytes);
    EXPECT_EQ(row_text(4, 0, static_cast<int>(std::string(c.row4).size())), c.row4) << c.bytes;
    EXPECT_EQ(row_text(3) == std::string(80, 'd'), c.row3_kept) << c.bytes;
    EXPECT_EQ(row_text(5) == std::string(80, 'f'), c.row5_kept) << c.bytes;
  }
  fill_terminal_rows();
  cursor_to(5, 4);
  screen_state.text_attr = 0x1E;
  receive("\x1b[2J");
  EXPECT_EQ(row_text(0), std::string(80, ' '));
  EXPECT_EQ(row_text(23), std::string(80, ' '));
  EXPECT_EQ(read_attr_at(40, 12), 0x1E);
  EXPECT_EQ(cursor(), std::make_pair(0, 0));
}

TEST_F(AnsiTest, InsertDeleteAndScrollReachTheirPrimitives) {
  fill_terminal_rows();
  screen_state.text_attr = 0x1E;
  cursor_to(0, 2);
  receive("\x1b[2M");  // delete lines: those that come in are in attribute 7
  EXPECT_EQ(row_text(2), std::string(80, 'e'));
  EXPECT_EQ(read_attr_at(0, 23), 0x07);
  receive("\x1b[L");  // insert a line in the current attribute
  EXPECT_EQ(row_text(2), std::string(80, ' '));
  EXPECT_EQ(read_attr_at(0, 2), 0x1E);
  EXPECT_EQ(row_text(3), std::string(80, 'e'));
  cursor_to(0, 3);
  receive("\x1b[3@");
  EXPECT_EQ(row_text(3, 0, 5), "   ee");
  receive("\x1b[2P");
  EXPECT_EQ(row_text(3, 0, 5), " eeee");
}

TEST_F(AnsiTest, ScrollRegionStaysInsideTheScreenAndInOrder) {
  const struct {
    const char* bytes;
    int top, bottom;
  } cases[] = {
      {"\x1b[5;20r", 4, 19},  {"\x1b[0;0r", 0, 23},  // 0 stands for the edge
      {"\x1b[5;99r", 4, 23},                         // past the terminal: its last row
      {"\x1b[20;5r", 0, 23},                         // wrong order: refused
      {"\x1b[30;40r", 0, 23},                        // both outside: refused
      {"\x1b[7;7r", 0, 23},                          // a single row: refused
      {"\x1b[5r", 0, 23},                            // one parameter: the whole area
  };
  for (const auto& c : cases) {
    receive("\x1b[r");
    receive(c.bytes);
    EXPECT_EQ(screen_state.scroll_top, c.top) << c.bytes;
    EXPECT_EQ(screen_state.bottom_row, c.bottom) << c.bytes;
  }
  // The status row is never scrolled into.
  put_text_at(0, 24, "status", 0x70);
  receive("\x1b[5;99r\x1b[24;1H\n\n\n");
  EXPECT_EQ(row_text(24, 0, 6), "status");
  EXPECT_EQ(cursor(), std::make_pair(0, 23));
}

TEST_F(AnsiTest, RegionResetReachesTheLastRowWhenTheStatusLineIsHidden) {
  status_hidden = 1;
  receive("\x1b[r");
  EXPECT_EQ(screen_state.bottom_row, 24);
  receive("\x1b[3;99r");
  EXPECT_EQ(screen_state.bottom_row, 24);
}

TEST_F(AnsiTest, ModesWrapInsertAndOriginAreExactParameters) {
  receive("\x1b[?7l");
  EXPECT_EQ(screen_state.wrap_mode, 0);
  cursor_to(70, 3);
  receive(std::string(20, 'x') + "END");
  EXPECT_EQ(cursor(), std::make_pair(79, 3));
  EXPECT_EQ(row_text(3, 70, 10), "xxxxxxxxxD");  // piled up in the last column
  EXPECT_EQ(row_text(4, 0, 3), "   ");
  receive("\x1b[?7h");
  EXPECT_EQ(screen_state.wrap_mode, 1);

  receive("\x1b[4h");
  EXPECT_EQ(insert_mode, 1);
  receive("\x1b[4l");
  EXPECT_EQ(insert_mode, 0);
  // Mouse tracking and the cursor switches of BBS software are not ours.
  receive("\x1b[?1000h\x1b[?25l\x1b[?33h\x1b[7h");
  EXPECT_EQ(ansi_state.application_cursor_keys, 0);
  EXPECT_EQ(screen_state.wrap_mode, 1);
  receive("\x1b[?1h");
  EXPECT_EQ(ansi_state.application_cursor_keys, 1);
}

}  // namespace

namespace {

TEST_F(AnsiTest, LinesComeAndGoInsideAServerScrollRegion) {
  // A message editor keeps its status line under a region of rows 2..21.
  fill_terminal_rows();
  receive("\x1b[2;21r\x1b[5H\x1b[2L");
  EXPECT_EQ(row_text(4), std::string(80, ' '));
  EXPECT_EQ(row_text(6), std::string(80, 'e'));
  EXPECT_EQ(row_text(20), std::string(80, 's'));  // 't' and 'u' left the region
  EXPECT_EQ(row_text(21), std::string(80, 'v'));  // below it: untouched
  screen_state.text_attr = 0x1E;
  receive("\x1b[3M");
  EXPECT_EQ(row_text(4), std::string(80, 'f'));
  EXPECT_EQ(row_text(17), std::string(80, 's'));
  EXPECT_EQ(row_text(18), std::string(80, ' '));
  EXPECT_EQ(row_text(20), std::string(80, ' '));
  EXPECT_EQ(read_attr_at(0, 20), 0x07);  // deleted lines come in in attribute 7
  EXPECT_EQ(row_text(21), std::string(80, 'v'));
  // Outside the region the plain primitive works on the rows below the cursor.
  receive("\x1b[23H\x1b[L");
  EXPECT_EQ(row_text(22), std::string(80, ' '));
  EXPECT_EQ(row_text(23), std::string(80, 'w'));
}

}  // namespace
