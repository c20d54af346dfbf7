// Art taken from the line by the ANSI step, a byte and the run queued
// behind it, ends as the same art received one byte at a time: screen,
// cursor, parser, back-log, log and the answers sent.
#include <random>
#include <string>
#include <vector>

#include "ansi_fixture.h"
#include "capture/log_file.h"

namespace {

// Colour changes, cursor moves, erases, text with spaces, row ends, the
// DEC set, tabs and the bytes that end a run, in random order.
std::string generated_art(unsigned seed) {
  static const std::vector<std::string> kPieces = {
      "\x1b[0;1;33m",
      "\x1b[44m",
      "\x1b[m",
      "\x1b[;5;m",
      "\x1b[1;;37;40m",
      "\x1b[10;70H",
      "\x1b[3C",
      "\x1b[2A",
      "\x1b[K",
      "\x1b[1J",
      "\x1b[?7l",
      "\x1b[?7h",
      "\x1b[4h",
      "\x1b[4l",
      "\x1b[6n",
      "\x1b(0lqk",
      "\x1b(B",
      "\x9b"
      "2;3H",
      "\x1b[5;20r",
      "\x1b[r",
      "\x1b"
      "7",
      "\x1b"
      "8",
      "\x1b[s",
      "\x1b[u",
      "\x1b[2L",
      "\r\n",
      "\n\n\n",
      "\t",
      "\x08",
      "\x7f",
      "\x00",
      "*",
      "\xdb\xdb\xb2\xb1\xb0",
      "   ",
      "Mon cher 9c ",
      std::string(90, 'x'),
      "\x1b[" + std::string(60, '1') + "m",
  };
  std::mt19937 random(seed);
  std::string art;
  while (art.size() < 60000) art += kPieces[random() % kPieces.size()];
  return art;
}

class AnsiRunTest : public AnsiTest {
 protected:
  void SetUp() override {
    AnsiTest::SetUp();
    ansi_music_active = 0;  // no tune waits for the rest of its text
    log_write_buffer = log_bytes;
    log_fill = 0;
    log_state = 1;
  }
  void TearDown() override {
    log_state = 0;
    log_write_buffer = nullptr;
    AnsiTest::TearDown();
  }
  void start_again() {
    pc::bios_set_video_mode(3);
    clear_screen(0x07);
    screen_state.wrap_mode = 1;
    insert_mode = 0;
    ansi_state = AnsiState{};
    ASSERT_TRUE(backlog_init());
    log_fill = 0;
    goto_xy(0, 0);
  }
  std::string everything() {
    std::string state;
    for (int row = 0; row < 25; ++row) state += row_text(row) + "\n";
    for (int cell = 0; cell < 80 * 25; ++cell)
      state += static_cast<char>(read_attr_at(cell % 80, cell / 80));
    const ScreenState& s = screen_state;
    state += {static_cast<char>(s.cursor_col),
              static_cast<char>(s.cursor_row),
              static_cast<char>(s.text_attr),
              static_cast<char>(s.wrap_mode),
              static_cast<char>(s.scroll_top),
              static_cast<char>(s.bottom_row),
              static_cast<char>(insert_mode),
              static_cast<char>(ansi_state.graphics_set),
              static_cast<char>(ansi_state.parser_state)};
    return state + backlog_text() + sent();
  }

  uint8_t log_bytes[kLogWriteBufferSize] = {};
};

TEST_F(AnsiRunTest, RunsFromTheLineEqualTheBytePath) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const std::string art = generated_art(seed);
    // A screenful at a time: the test line has no flow control, and the
    // test's log buffer is emptied into `logged` after each.
    constexpr size_t kPiece = 2048;
    std::string logged[2];
    std::string state[2];
    for (int by_bytes = 0; by_bytes < 2; ++by_bytes) {
      start_again();
      for (size_t at = 0; at < art.size(); at += kPiece) {
        const std::string piece = art.substr(at, kPiece);
        if (by_bytes)
          for (const char byte : piece) ansi_receive(static_cast<uint8_t>(byte));
        else
          receive(piece);
        logged[by_bytes].append(reinterpret_cast<const char*>(log_bytes), log_fill);
        log_fill = 0;
      }
      state[by_bytes] = everything();
    }
    EXPECT_EQ(state[0], state[1]);
    EXPECT_EQ(logged[0], logged[1]);
    EXPECT_EQ(logged[0], art);
  }
}

// Insert mode over written rows: each glyph pushes the row's end right,
// each space writes over the cell under the cursor, the row's last cells
// fall off; with the cursor motion of a space (not destructive) and
// without.
TEST_F(AnsiRunTest, InsertedTextOverWrittenRowsEqualsTheBytePath) {
  const std::string art = "\x1b[4h\x1b[1;1HAB CD  E\x1b[3;70H\xdb\xdb \xb2 x\x1b[5;1H" +
                          std::string(85, 'i') + " j\r\n   k\x1b[4l";
  for (const uint8_t destructive : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(static_cast<int>(destructive));
    std::string state[2];
    for (int by_bytes = 0; by_bytes < 2; ++by_bytes) {
      start_again();
      // Rows whose cells differ, so that a shift shows.
      std::string row;
      for (int col = 0; col < 80; ++col) row += static_cast<char>('0' + col % 43);
      for (int r = 0; r <= 23; ++r) put_text_at(0, r, row.c_str(), 0x07);
      destructive_motion = destructive;
      if (by_bytes)
        for (const char byte : art) ansi_receive(static_cast<uint8_t>(byte));
      else
        receive(art);
      state[by_bytes] = everything();
    }
    EXPECT_EQ(state[0], state[1]);
  }
}

}  // namespace
