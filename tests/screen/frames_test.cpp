// Boxes: frame characters of every style, the fill, and where the shadow
// falls (or does not).
#include "screen_fixture.h"

using FramesTest = ScreenTest;

TEST_F(FramesTest, DrawBoxFrameFillAndShadow) {
  for (int row = 0; row < 25; ++row) fill_row_letters(row);
  draw_box(10, 5, 20, 9, 0x1F);

  EXPECT_EQ(read_char_at(10, 5), 0xDB);
  EXPECT_EQ(read_char_at(20, 5), 0xDB);
  EXPECT_EQ(read_char_at(10, 9), 0xDB);
  EXPECT_EQ(read_char_at(20, 9), 0xDB);
  EXPECT_EQ(read_char_at(15, 5), 0xDF);
  EXPECT_EQ(read_char_at(15, 9), 0xDC);
  EXPECT_EQ(read_char_at(10, 7), 0xDB);
  EXPECT_EQ(read_char_at(20, 7), 0xDB);
  EXPECT_EQ(read_char_at(15, 7), ' ');
  EXPECT_EQ(read_attr_at(15, 7), 0x1F);
  EXPECT_EQ(read_attr_at(20, 9), 0x1F);

  // Shadow below (columns 9..19) and on the two columns left of the box
  // (rows 6..10); the characters stay.
  for (int col = 9; col <= 19; ++col) EXPECT_EQ(read_attr_at(col, 10), 0x08) << col;
  EXPECT_EQ(read_attr_at(20, 10), 0x1E);
  for (int row = 6; row <= 10; ++row) {
    EXPECT_EQ(read_attr_at(8, row), 0x08) << row;
    EXPECT_EQ(read_attr_at(9, row), 0x08) << row;
  }
  EXPECT_EQ(read_attr_at(9, 5), 0x1E);
  EXPECT_EQ(read_attr_at(7, 8), 0x1E);
  EXPECT_EQ(read_char_at(9, 10), '!' + 9);
}

TEST_F(FramesTest, NoShadowAtTheEdges) {
  struct Case {
    uint8_t left, bottom;
  } cases[] = {{0, 10}, {1, 10}, {5, 24}};
  for (const Case& c : cases) {
    clear_screen(0x07);
    draw_box(c.left, 3, c.left + 10, c.bottom, 0x17);
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col)
        ASSERT_NE(read_attr_at(col, row), 0x08)
            << "left " << int(c.left) << " bottom " << int(c.bottom) << " at " << col << "," << row;
  }
}

TEST_F(FramesTest, MonochromeBoxIsPlain) {
  screen_state.colour_active = 0;
  draw_box(10, 5, 20, 9, 0x4E);
  EXPECT_EQ(read_attr_at(10, 5), 0x07);
  EXPECT_EQ(read_attr_at(15, 7), 0x07);
  EXPECT_EQ(read_attr_at(9, 10), 0x08);
}

TEST_F(FramesTest, PaintFrameStyles) {
  struct Case {
    uint8_t style;
    uint8_t tl, tr, bl, br, top, bottom, left, right;
  } cases[] = {
      {0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
      {1, 0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xC4, 0xB3, 0xB3},
      {2, 0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xCD, 0xBA, 0xBA},
      {3, 0xDB, 0xDB, 0xDB, 0xDB, 0xDF, 0xDC, 0xDB, 0xDB},
      {4, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2},
  };
  for (const Case& c : cases) {
    for (int row = 0; row < 25; ++row) fill_row_letters(row);
    paint_frame(30, 10, 40, 14, '.', 0x1F, c.style);
    SCOPED_TRACE(int(c.style));
    EXPECT_EQ(read_char_at(30, 10), c.tl);
    EXPECT_EQ(read_char_at(40, 10), c.tr);
    EXPECT_EQ(read_char_at(30, 14), c.bl);
    EXPECT_EQ(read_char_at(40, 14), c.br);
    EXPECT_EQ(read_char_at(35, 10), c.top);
    EXPECT_EQ(read_char_at(35, 14), c.bottom);
    EXPECT_EQ(read_char_at(30, 12), c.left);
    EXPECT_EQ(read_char_at(40, 12), c.right);
    EXPECT_EQ(read_char_at(35, 12), '.');
    EXPECT_EQ(read_attr_at(29, 12), 0x1E);  // no shadow without bit 7
  }
}

TEST_F(FramesTest, PaintFrameWithoutFillKeepsTheInside) {
  fill_row_letters(12);
  paint_frame(30, 10, 40, 14, 0, 0x1F, 0x03);
  EXPECT_EQ(read_char_at(35, 12), '!' + 35);
  EXPECT_EQ(read_attr_at(35, 12), 0x1E);
}

TEST_F(FramesTest, ShadowNearTheLeftEdgeStaysOnScreen) {
  paint_frame(0, 20, 10, 23, ' ', 0x1F, kFrameBoxFlags);
  EXPECT_EQ(read_char_at(0, 20), 0xDB);
  EXPECT_EQ(read_attr_at(0, 24), 0x08);
  // Columns -2 and -1 are not the end of the row above.
  for (int row = 20; row <= 23; ++row) {
    EXPECT_EQ(read_attr_at(78, row), 0x07) << row;
    EXPECT_EQ(read_attr_at(79, row), 0x07) << row;
  }
}
