// The ZOK and ZMODEM auto-start detectors: which byte streams start a
// receive, how a broken match restarts, the disable word, and the screen
// around the receive.
#include <string>

#include "terminal_fixture.h"

namespace {

// Counts the receives that a byte stream starts, with both detectors' actions replaced by
// counters. Tests feed auto_start_feed directly, bypassing the line and the terminal, except the
// last, which sends its bytes through the TTY step. The match indexes are shared global state, so
// SetUp puts them back to 0 before a test.
int zok_starts = 0;
int zmodem_starts = 0;
void count_zok() {
  ++zok_starts;
}
void count_zmodem() {
  ++zmodem_starts;
}

class DetectorTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    zok_starts = zmodem_starts = 0;
    zok_detector.index = zmodem_detector.index = 0;
    zok_detector.disabled = 0;
    zok_detector.action = count_zok;
    zmodem_detector.action = count_zmodem;
  }
  static void feed(const std::string& bytes) {
    for (char c : bytes) auto_start_feed(static_cast<uint8_t>(c));
  }
};

TEST_F(DetectorTest, StreamsThatStartOrDoNotStartAReceive) {
  struct Case {
    const char* name;
    std::string bytes;
    int zok;
    int zmodem;
  } cases[] = {
      {"zok start", "\r@@!@@\r", 1, 0},
      {"zok after a blank line", "\r\r@@!@@\r", 1, 0},
      {"zok after text", "login: \r@@!@@\r", 1, 0},
      {"zok broken after @@!@", "\r@@!@x@@!@@\r", 0, 0},
      {"zok restarted after a break", "\r@@!@x\r@@!@@\r", 1, 0},
      {"zok without its leading CR", "@@!@@\r", 0, 0},
      {"zok twice", "\r@@!@@\r\r@@!@@\r", 2, 0},
      {"zmodem ZRQINIT",
       "**\x18"
       "B00",
       0, 1},
      {"zmodem single pad",
       "*\x18"
       "B00",
       0, 1},
      {"zmodem from rz",
       "rz\r**\x18"
       "B0000000000000000\r\n",
       0, 1},
      {"zmodem broken then restarted",
       "*\x18"
       "B0x**\x18"
       "B00",
       0, 1},
      {"zmodem without its pad",
       "\x18"
       "B00",
       0, 0},
      {"zmodem binary header",
       "*\x18"
       "A",
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zok_starts = zmodem_starts = 0;
    // A case can end inside a new match: the last CR of "\r@@!@x@@!@@\r" may itself open a ZOK
    // string. Without this reset it would count for the next case.
    zok_detector.index = zmodem_detector.index = 0;
    feed(c.bytes);
    EXPECT_EQ(zok_starts, c.zok);
    EXPECT_EQ(zmodem_starts, c.zmodem);
  }
}

// The index is the number of bytes matched so far: 4 after "\r@@!", then three more complete the
// seven-byte string and bring it back to 0.
TEST_F(DetectorTest, MatchGoesOnAcrossSeparateFeeds) {
  feed("\r@@!");
  EXPECT_EQ(zok_detector.index, 4);
  set_terminal_mode(1);  // an emulation switch in between changes nothing
  feed("@@\r");
  EXPECT_EQ(zok_starts, 1);
  EXPECT_EQ(zok_detector.index, 0);
}

// The disable word holds back ZOK alone; the ZMODEM start in the same stream still counts.
TEST_F(DetectorTest, DisabledZokDetectorIgnoresItsOwnEcho) {
  zok_detector.disabled = 1;
  feed(
      "\r@@!@@\r**\x18"
      "B00");
  EXPECT_EQ(zok_starts, 0);
  EXPECT_EQ(zmodem_starts, 1);
  zok_detector.disabled = 0;
  feed("\r@@!@@\r");
  EXPECT_EQ(zok_starts, 1);
}

// Stands in for a receive that draws over the whole screen and restores nothing itself, so
// whatever comes back was put back by the code that ran the action.
void scribble_on_screen() {
  ++zok_starts;
  clear_screen(0x1F);
  put_text_at(0, 0, "receiving", 0x1F);
}

TEST_F(DetectorTest, ScreenComesBackAfterTheReceive) {
  put_text_at(0, 3, "terminal text", 0x07);
  cursor_to(5, 3);
  zok_detector.action = scribble_on_screen;
  feed("\r@@!@@\r");
  EXPECT_EQ(zok_starts, 1);
  EXPECT_FALSE(screen_state.screen_saved);
  EXPECT_EQ(row_text(3, 0, 13), "terminal text");
  EXPECT_EQ(row_text(0, 0, 9), std::string(9, ' '));
  EXPECT_EQ(screen_state.cursor_col, 5);
  EXPECT_EQ(screen_state.cursor_row, 3);
  EXPECT_EQ(pc::video_state().cursor_start & 0x20, 0);  // cursor shown again
}

// Received through the TTY step, the start bytes run the receive and are
// still shown.
TEST_F(DetectorTest, TtyStepRunsTheReceiveAndShowsTheBytes) {
  cursor_to(0, 2);
  // No LF comes, so everything lands on row 2: "@@!@@" overwrites "ab", then "cd" overwrites the
  // first two '@', leaving "cd!@@".
  receive("ab\r\r@@!@@\rcd");
  EXPECT_EQ(zok_starts, 1);
  EXPECT_EQ(row_text(2, 0, 5), "cd!@@");
  EXPECT_EQ(backlog_text(), "ab\r\r@@!@@\rcd");
}

}  // namespace
