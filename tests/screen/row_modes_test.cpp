// Display detection, the row modes with and without the adapter check, and
// the cursor shapes.
#include "pc/bios_data.h"
#include "screen_fixture.h"

using RowModesTest = ScreenTest;

TEST_F(RowModesTest, DetectVideoOnThisVga) {
  pc::bios_set_video_mode(3);
  detect_video();
  EXPECT_EQ(screen_state.start_video_mode, 3);
  EXPECT_EQ(screen_state.colour_active, 1);
  EXPECT_EQ(screen_state.mono_display, 0);
  EXPECT_EQ(screen_state.start_lines, 0);
  EXPECT_EQ(screen_state.detected_video, 2);
  EXPECT_EQ(screen_state.video_memory, pc::video_segment(0xB800));
  // The probe leaves the screen as it was found.
  EXPECT_EQ(pc::video_state().rows, 25);
  EXPECT_EQ(pc::bda_read8(pc::kBdaRowsMinusOne), 24);
}

TEST_F(RowModesTest, DetectVideoFindsTheRowModeInUse) {
  pc::bios_set_video_mode(3);
  pc::bios_load_rom_font(0x11);  // started in 28 rows
  detect_video();
  EXPECT_EQ(screen_state.start_lines, 2);
  pc::bios_load_rom_font(0x12);
  detect_video();
  EXPECT_EQ(screen_state.start_lines, 1);
}

TEST_F(RowModesTest, DetectVideoMonochrome) {
  pc::bios_set_video_mode(7);
  detect_video();
  EXPECT_EQ(screen_state.start_video_mode, 7);
  EXPECT_EQ(screen_state.colour_active, 0);
  EXPECT_EQ(screen_state.mono_display, 1);
  EXPECT_EQ(screen_state.video_memory, pc::video_segment(0xB000));
  EXPECT_EQ(pc::bios_get_video_mode(), 7);
}

TEST_F(RowModesTest, RowModesSetTheRecordAndTheAdapter) {
  struct Case {
    void (*set)(bool);
    uint8_t video_card;
    uint8_t max_row, vtx_top, big_font, adapter_rows;
  } cases[] = {
      {set_lines_25, 2, 24, 0, 0, 25}, {set_lines_28, 2, 27, 1, 0, 28},
      {set_lines_50, 2, 49, 9, 1, 50}, {set_lines_50, 1, 42, 9, 1, 50},
      {set_lines_25, 1, 24, 0, 0, 28},  // 8x14 font: the EGA's 25 rows
  };
  for (const Case& c : cases) {
    screen_state.video_card = c.video_card;
    c.set(true);
    SCOPED_TRACE(int(c.max_row));
    EXPECT_EQ(screen_state.max_row, c.max_row);
    EXPECT_EQ(screen_state.bottom_row, c.max_row - 1);
    EXPECT_EQ(screen_state.vtx_top_row, c.vtx_top);
    EXPECT_EQ(screen_state.vtx_bottom_row, c.vtx_top + 24);
    EXPECT_EQ(screen_state.big_font, c.big_font);
    EXPECT_EQ(pc::video_state().rows, c.adapter_rows);
  }
}

TEST_F(RowModesTest, CheckedModesSkippedOnTheWrongAdapter) {
  struct Case {
    void (*set)(bool);
    uint8_t video_card;
    uint8_t unchecked_max_row;
  } cases[] = {{set_lines_28, 1, 27},
               {set_lines_28, 0, 27},
               {set_lines_33, 1, 32},
               {set_lines_50, 0, 42},
               {set_lines_25, 0, 24}};
  for (const Case& c : cases) {
    screen_state.video_card = c.video_card;
    pc::bios_set_video_mode(3);
    screen_state.max_row = 30;
    c.set(true);
    EXPECT_EQ(screen_state.max_row, 30);
    EXPECT_EQ(pc::video_state().rows, 25);
    c.set(false);  // without the check the mode is set anyway
    EXPECT_EQ(screen_state.max_row, c.unchecked_max_row);
  }
}

TEST_F(RowModesTest, Lines28BecomesLines33WhenStartedIn33) {
  screen_state.video_card = 2;
  screen_state.start_lines = 3;
  set_lines_28(true);
  EXPECT_EQ(screen_state.max_row, 32);
  EXPECT_EQ(screen_state.vtx_top_row, 5);
  EXPECT_EQ(screen_state.vtx_bottom_row, 29);
  // The last row stays inside the text memory.
  EXPECT_EQ(put_text_at(79, 32, "x", 0x07), 1);
}

TEST_F(RowModesTest, BottomRowFollowsTheStatusLine) {
  screen_state.status_hidden = 1;
  set_lines_28(false);
  EXPECT_EQ(screen_state.bottom_row, 27);
  screen_state.status_hidden = 0;
  set_lines_25(false);
  EXPECT_EQ(screen_state.bottom_row, 23);
}

TEST_F(RowModesTest, CursorShapes) {
  struct Case {
    uint8_t big_font, mono, insert, start, end;
  } cases[] = {
      {0, 0, 0, 6, 7}, {0, 0, 1, 4, 7},   {1, 0, 0, 4, 5},
      {1, 0, 1, 2, 5}, {0, 1, 0, 11, 12}, {0, 1, 1, 9, 12},
  };
  for (const Case& c : cases) {
    screen_state.big_font = c.big_font;
    screen_state.mono_display = c.mono;
    screen_state.insert_cursor = c.insert;
    set_cursor_visible(true);
    EXPECT_EQ(pc::video_state().cursor_start, c.start);
    EXPECT_EQ(pc::video_state().cursor_end, c.end);
  }
  set_cursor_visible(false);
  EXPECT_EQ(pc::video_state().cursor_start, 0x20);
}

TEST_F(RowModesTest, VideotexPaletteOnlyWithColour) {
  videotex_palette_on();
  EXPECT_EQ(pc::video_state().palette[6], 0x26);
  EXPECT_EQ(screen_state.palette_changed, 1);
  videotex_palette_off();
  EXPECT_EQ(pc::video_state().palette[6], 0x14);
  EXPECT_EQ(screen_state.palette_changed, 0);

  screen_state.colour_active = 0;
  videotex_palette_on();
  EXPECT_EQ(pc::video_state().palette[6], 0x14);
  EXPECT_EQ(screen_state.palette_changed, 0);
}
