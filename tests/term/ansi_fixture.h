// The ANSI-BBS terminal on COM1 over a test line, on the simulated clock.
#pragma once
#include <string>
#include <utility>

#include "sound/music.h"
#include "term/ansi.h"
#include "term/ansi_state.h"
#include "terminal_fixture.h"

class AnsiTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    set_terminal_mode(1);
    ansi_state = AnsiState{};
    ansi_end_of_file_reset();
    ansi_music_active = 1;
    tune_background = 0;
    doorway_mode = 0;
  }

  static std::pair<int, int> cursor() { return {screen_state.cursor_col, screen_state.cursor_row}; }

  // Rows 0..23 filled with a letter per row ('a' on row 0...), attribute 7.
  void fill_terminal_rows() {
    for (int row = 0; row <= 23; ++row)
      put_text_at(0, row, std::string(80, static_cast<char>('a' + row % 26)).c_str(), 0x07);
  }
};
