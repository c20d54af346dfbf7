// The byte dispatch: malformed and over-long sequences, the DEC
// graphics set, saved cursor, the alignment test, NUL and the escapes that
// read the line themselves.
#include <string>

#include "ansi_fixture.h"
#include "base/session.h"
#include "capture/log_file.h"
#include "pc/cp437.h"
#include "pc/video.h"
#include "serial/modem_control.h"

namespace {

TEST_F(AnsiTest, TextIsDrawnInTheCurrentAttribute) {
  receive("\x1b[1;37;44mHi\x1b[0m!");
  EXPECT_EQ(row_text(0, 0, 3), "Hi!");
  EXPECT_EQ(read_attr_at(0, 0), 0x1F);
  EXPECT_EQ(read_attr_at(2, 0), 0x07);
  EXPECT_EQ(backlog_text(), "Hi!");
}

TEST_F(AnsiTest, EscapeFollowedByAnOrdinaryByteShowsIt) {
  receive("\x1bX");
  EXPECT_EQ(row_text(0, 0, 2), "X ");
  EXPECT_EQ(ansi_state.parser_state, 0);
}

TEST_F(AnsiTest, Dc2AbandonsTheSequenceAsAFullBlock) {
  receive(
      "\x1b[1;3\x12"
      "5m");
  EXPECT_EQ(read_char_at(0, 0), 0xDB);
  EXPECT_EQ(row_text(0, 1, 2), "5m");
  EXPECT_EQ(screen_state.text_attr, 0x07);
  receive("\x12");  // in ground state it is the glyph of 0x12
  EXPECT_EQ(read_char_at(3, 0), 0x12);
}

TEST_F(AnsiTest, EscapeOrCsiRestartsASequence) {
  receive("\x1b[12\x1b[5C");
  EXPECT_EQ(cursor(), std::make_pair(5, 0));
  receive(
      "\x1b[3\x9b"
      "2C");
  EXPECT_EQ(cursor(), std::make_pair(7, 0));
}

TEST_F(AnsiTest, DeleteIsShownAsBackspace) {
  receive("ab\x7f");
  EXPECT_EQ(cursor(), std::make_pair(1, 0));
  EXPECT_EQ(row_text(0, 0, 2), "a ");
}

TEST_F(AnsiTest, OverlongSequenceIsAbandonedWithoutWritingPastItsBuffer) {
  // ESC [ + 47 parameter bytes + final fills the 50 bytes exactly: it runs.
  receive("\x1b[" + std::string(46, '0') + "1C");
  EXPECT_EQ(cursor(), std::make_pair(1, 0));
  // One byte more and it is abandoned: the rest is text.
  cursor_to(0, 1);
  receive("\x1b[" + std::string(48, ';') + "33mZ");
  EXPECT_EQ(screen_state.text_attr, 0x07);
  EXPECT_EQ(row_text(1, 0, 4), ";33m");
  EXPECT_EQ(read_char_at(4, 1), 'Z');
  // Long floods of parameters never stop the parser.
  receive("\x1b[" + std::string(5000, '9') + "\x1b[1;32mok");
  EXPECT_EQ(screen_state.text_attr, 0x0A);
  // Nor do long digit runs after a byte below '0' (the value is clamped
  // both ways instead of overflowing).
  receive("\x1b[." + std::string(40, '9') + "m\x1b[!" + std::string(40, '9') + "Cok");
  EXPECT_EQ(screen_state.text_attr, 0x0A);  // a negative SGR code changes nothing
}

TEST_F(AnsiTest, GraphicsSetDrawsBoxCorners) {
  receive("\x1b(0lqk\x1b(Blqk");
  EXPECT_EQ(row_text(0, 0, 6), std::string("\xDA\xC4\xBF") + "lqk");
  // Every translated byte of the set.
  cursor_to(0, 2);
  receive("\x1b(0`abcdefghijklmnopqrstuvwxyz{|}~_\x1b(B");
  EXPECT_EQ(row_text(2, 0, 32),
            "\x04\xDE\xA8\xA8\xA8\xA8\xF8\xF1\xA8\xA8\xD9\xBF\xDA\xC0\xC5\x7E"
            "\x2D\xC4\xC4\xC4\xC3\xB4\xC1\xC2\xB3\xF3\xF2\xE3\xD8\x9C\xF9_");
}

TEST_F(AnsiTest, DesignationWaitsThroughOtherBytes) {
  // After ESC ( a byte that selects nothing is shown, and the choice is
  // still pending.
  receive("\x1b(xq0q");
  EXPECT_EQ(row_text(0, 0, 3), "xq\xC4");
}

TEST_F(AnsiTest, SavedCursorKeepsPositionAttributeAndGraphics) {
  config.terminal_attr = 0x17;
  screen_state.text_attr = 0x1E;
  cursor_to(10, 5);
  receive(
      "\x1b(0\x1b"
      "7\x1b(B\x1b[0m\x1b[H");
  receive(
      "\x1b"
      "8");
  EXPECT_EQ(cursor(), std::make_pair(10, 5));
  EXPECT_EQ(screen_state.text_attr, 0x1E);
  EXPECT_EQ(ansi_state.graphics_set, 1);
  // ESC 8 forgets the saved place: the next restore goes home in the
  // terminal attribute.
  receive(
      "\x1b(B\x1b"
      "8");
  EXPECT_EQ(cursor(), std::make_pair(0, 0));
  EXPECT_EQ(screen_state.text_attr, 0x17);
  EXPECT_EQ(ansi_state.graphics_set, 0);
  // CSI s / CSI u keep it for as many restores as wanted.
  cursor_to(20, 7);
  receive("\x1b[s\x1b[H\x1b[u");
  EXPECT_EQ(cursor(), std::make_pair(20, 7));
  receive("\x1b[H\x1b[u");
  EXPECT_EQ(cursor(), std::make_pair(20, 7));
}

TEST_F(AnsiTest, AlignmentTestFillsTheWholeScreen) {
  const uint64_t before = host.now_us();
  receive("\x1b#8");
  EXPECT_GE(host.now_us() - before, 100000u);
  EXPECT_EQ(row_text(0), std::string(80, 'E'));
  EXPECT_EQ(row_text(24), std::string(80, 'E'));  // status row too
  EXPECT_EQ(read_attr_at(79, 24), 0x07);
  const std::string notice = "  séquence test écran vt100 reçue  "_cp437;
  EXPECT_EQ(row_text(15, 22, static_cast<int>(notice.size())), notice);
  EXPECT_EQ(read_attr_at(22, 15), 0x70);
  // ESC # with another byte, or nothing, does nothing more.
  clear_screen(0x07);
  receive("\x1b#3x");
  EXPECT_EQ(row_text(0, 0, 2), "x ");
}

TEST_F(AnsiTest, FormFeedClearsOnlyWithAnsiMusic) {
  receive("text\x0c");
  EXPECT_EQ(row_text(0, 0, 4), "    ");
  EXPECT_EQ(cursor(), std::make_pair(0, 0));
  ansi_music_active = 0;
  receive("x\x0c");
  EXPECT_EQ(row_text(0, 0, 2), "x\x0c");
}

int detector_runs = 0;
void count_detector_run() {
  ++detector_runs;
}

class AnsiNulTest : public AnsiTest {
 protected:
  static constexpr int kAuxPort = 2;
  void SetUp() override {
    AnsiTest::SetUp();
    aux_line.set_cts(true);
    aux_line.set_dsr(true);
    pc::uart(kAuxPort).attach(&aux_line);
    ASSERT_TRUE(port_open(kAuxPort, 9600, 0, 8, 1, 512, 128));
    session_state.aux_port = kAuxPort;
    log_write_buffer = log_bytes;
    log_fill = 0;
    log_state = 1;
    saved_action = zok_detector.action;
    zok_detector.action = count_detector_run;
    detector_runs = 0;
  }
  void TearDown() override {
    zok_detector.action = saved_action;
    log_state = 0;
    log_write_buffer = nullptr;
    session_state.aux_port = 0;
    port_close(kAuxPort);
    pc::uart(kAuxPort).attach(nullptr);
    AnsiTest::TearDown();
  }
  zoka_test::TestLine aux_line;
  uint8_t log_bytes[kLogWriteBufferSize] = {};
  void (*saved_action)() = nullptr;
};

TEST_F(AnsiNulTest, NulGoesToTheAuxiliaryPortOnly) {
  receive(std::string("a\0b", 3));
  pc::pump_now();
  EXPECT_EQ(aux_line.take_sent(), std::string("a\0b", 3));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(log_bytes), log_fill), "ab");
  EXPECT_EQ(row_text(0, 0, 3), "ab ");
  // Not fed to the detectors: a ZOK start with NULs inside still matches.
  receive(std::string("\r\0@@!\0@@\r", 9));
  EXPECT_EQ(detector_runs, 1);
}

// The bytes the emulator reads by itself after ESC #, after ESC 9 and as a
// tune's text are logged as they come, the tune's terminator too; a byte
// that never came is not.
TEST_F(AnsiNulTest, LogHoldsEveryByteTakenButNul) {
  const struct {
    std::string received, logged;
  } cases[] = {
      {"\x1b#x.", "\x1b#x."},
      {"\x1b#8.", "\x1b#8."},
      {"\x1b#", "\x1b#"},
      {"\x1b"
       "9x.",
       "\x1b"
       "9x."},
      {"\x1b"
       "9",
       "\x1b"
       "9"},
      {"\x1b[MFCDE\x0eok", "\x1b[MFCDE\x0eok"},
      {std::string("\x1b[MFC\0ok", 8), "\x1b[MFCok"},
      {"\x1b[MFC", "\x1b[MFC"},
  };
  for (const auto& c : cases) {
    log_fill = 0;
    receive(c.received);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(log_bytes), log_fill), c.logged) << c.received;
  }
}

TEST_F(AnsiTest, ChannelReversalOnlyOnAV23Line) {
  receive(
      "\x1b"
      "9l");
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(v23_inverted, 0);
  line_settings.v23_active = 1;
  receive(
      "\x1b"
      "9lnext");
  EXPECT_EQ(v23_inverted, 1);
  EXPECT_NE(sent().find("\x1b"
                        "9n"),
            std::string::npos);
  EXPECT_EQ(row_text(0, 0, 4), "next");  // the byte read after the reversal is not lost
}

}  // namespace
