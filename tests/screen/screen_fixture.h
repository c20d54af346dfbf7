// A fresh 80x25 colour text screen for each test, and helpers to read it
// back as text.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pc/video.h"
#include "screen/screen.h"

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::bios_set_video_mode(3);
    screen_state = ScreenState{};
    screen_state.video_memory = pc::video_segment(0xB800);
    screen_state.video_card = 2;
    clear_screen(0x07);
  }
  void TearDown() override {
    while (screen_state.screen_saved) restore_screen();
  }

  static std::string row_text(int row, int first_col = 0, int count = 80) {
    std::string text;
    for (int col = first_col; col < first_col + count; ++col)
      text += static_cast<char>(read_char_at(col, row));
    return text;
  }

  // Fills a row with distinct letters ("ABCD...") in attribute 0x1E.
  static void fill_row_letters(int row) {
    for (int col = 0; col < 80; ++col) {
      char text[2] = {static_cast<char>('!' + col), 0};
      put_text_at(col, row, text, 0x1E);
    }
  }
};
