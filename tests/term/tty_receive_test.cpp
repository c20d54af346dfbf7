// Received bytes in the TTY emulator: drawn, logged, form feed, the V23
// escape sequences on the simulated clock, and the auxiliary terminal.
#include <string>

#include "base/session.h"
#include "capture/log_file.h"
#include "serial/modem_control.h"
#include "terminal_fixture.h"
#include "transfer/batch/batch_protocols.h"

namespace {

// Sends bytes down the line and follows them through the TTY step to the screen, the back-log, the
// log and the start detectors. The log is captured in a buffer of the fixture, with log_fill as
// its length, so no file is needed. Derived fixtures add a V23 line, where ESC opens a sequence,
// or a second port for the auxiliary terminal.
class TtyReceiveTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    log_write_buffer = log_bytes;
    log_fill = 0;
    log_state = 0;
    v23_inverted = 0;
  }
  void TearDown() override {
    log_state = 0;
    log_fill = 0;
    // The buffer belongs to the test object, so the global pointer is cleared before it goes away.
    log_write_buffer = nullptr;
    TerminalTest::TearDown();
  }
  std::string logged() const {
    return std::string(reinterpret_cast<const char*>(log_bytes), log_fill);
  }

  uint8_t log_bytes[kLogWriteBufferSize] = {};
};

TEST_F(TtyReceiveTest, ReceivedTextIsDrawnAndStored) {
  receive("CONNECT 9600\r\nBienvenue");
  EXPECT_EQ(row_text(0, 0, 12), "CONNECT 9600");
  EXPECT_EQ(row_text(1, 0, 9), "Bienvenue");
  EXPECT_EQ(backlog_text(), "CONNECT 9600\r\nBienvenue");
}

// A glyph and the glyphs queued behind it on its row come in one step;
// a control, a ZMODEM pad, the right margin and insert mode end the run.
TEST_F(TtyReceiveTest, OneStepTakesAGlyphAndTheGlyphsBehindIt) {
  struct Case {
    const char* name;
    uint8_t col;
    uint8_t insert;
    std::string bytes;
    std::string shown;
    uint16_t left;
  } cases[] = {
      {"text", 0, 0, "Bonjour", "Bonjour", 0},
      {"up to a control", 0, 0, "ab\r\ncd", "ab", 4},
      {"up to a ZMODEM pad", 0, 0, "ab*cd", "ab", 3},
      {"a pad first", 0, 0, "*cd", "*", 2},
      {"up to the right margin", 75, 0, "abcdef", "abcd", 2},
      {"insert mode", 0, 1, "abc", "a", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_terminal(0x07);
    port_flush_rx(kLinePort);
    cursor_to(c.col, 0);
    insert_mode = c.insert;
    line.inject(c.bytes);
    pc::pump_now();
    tty_step();
    EXPECT_EQ(row_text(0, c.col, static_cast<int>(c.shown.size()) + 1), c.shown + " ");
    EXPECT_EQ(port_rx_pending(kLinePort), c.left);
  }
  insert_mode = 0;
}

int zok_starts = 0;
int zmodem_starts = 0;

TEST_F(TtyReceiveTest, StartSequencesInsideTextStartTheirReceive) {
  zok_detector.action = [] { ++zok_starts; };
  zmodem_detector.action = [] { ++zmodem_starts; };
  log_state = 1;
  // Both start strings sit inside ordinary text, so the detectors must see the bytes of a run one
  // by one, not just its first. The log keeps them all.
  receive(
      "rz ready**\x18"
      "B0000 text\r\nlogin\r@@!@@\r");
  EXPECT_EQ(zmodem_starts, 1);
  EXPECT_EQ(zok_starts, 1);
  EXPECT_EQ(logged(),
            "rz ready**\x18"
            "B0000 text\r\nlogin\r@@!@@\r");
  EXPECT_EQ(row_text(0, 0, 9), "rz ready*");
}

// Random data holds a ZMODEM start now and then; with no header behind
// it, the receive it starts hands every byte it took back to the
// terminal, however long the text runs.
TEST_F(TtyReceiveTest, FalseZmodemStartLosesNoText) {
  zmodem_detector.action = [] { zmodem_receive(0); };
  for (size_t garbage_length : {3000, 9000}) {
    SCOPED_TRACE(garbage_length);
    log_fill = 0;
    log_state = 1;
    std::string garbage;
    for (size_t i = 0; garbage.size() < garbage_length; ++i)
      garbage += i % 61 == 60 ? '\n' : static_cast<char>('a' + i % 26);
    const std::string stream =
        "Bienvenue\r\n**\x18"
        "B00" +
        garbage + "\r\nfin de page";
    receive(stream);
    EXPECT_EQ(logged(), stream);
    EXPECT_EQ(row_text(screen_state.cursor_row, 0, 11), "fin de page");
  }
}

// A start in text with the line quiet behind it: no sender answers the
// receiver's ZRINIT, so the terminal is back once a handshake round has
// passed without a byte (the rest of the text comes in the first), not
// after every round.
TEST_F(TtyReceiveTest, FalseZmodemStartOnAQuietLineEndsAfterARoundWithoutAByte) {
  zmodem_detector.action = [] { zmodem_receive(0); };
  log_state = 1;
  const uint64_t before = pc::now_us();
  receive(
      "Bienvenue\r\n**\x18"
      "B00 et puis plus rien");
  const uint64_t held = pc::now_us() - before;
  EXPECT_GE(held, 20'000'000u);
  EXPECT_LT(held, 25'000'000u);  // two time-outs, then the window's closing beeps
  EXPECT_EQ(logged(),
            "Bienvenue\r\n**\x18"
            "B00 et puis plus rien");
  receive("\r\nfin de page");
  EXPECT_EQ(row_text(screen_state.cursor_row, 0, 11), "fin de page");
}

TEST_F(TtyReceiveTest, FormFeedClearsTheTerminalAndHomesTheCursor) {
  screen_state.text_attr = 0x1E;
  receive("old text\r\n\r\nmore");
  receive("\x0C");
  EXPECT_EQ(row_text(0), std::string(80, ' '));
  EXPECT_EQ(row_text(2), std::string(80, ' '));
  // A cell the text never touched shows that the clear used the current attribute.
  EXPECT_EQ(read_attr_at(40, 10), 0x1E);
  EXPECT_EQ(screen_state.cursor_col, 0);
  EXPECT_EQ(screen_state.cursor_row, 0);
  receive("new");
  EXPECT_EQ(row_text(0, 0, 3), "new");
}

// State 1 records, 0 and 2 do not. The bytes are logged raw, escape sequence included.
TEST_F(TtyReceiveTest, BytesAreLoggedOnlyWhileRecording) {
  receive("before ");
  log_state = 1;
  receive("during\x1b[0m ");
  log_state = 2;
  receive("paused");
  EXPECT_EQ(logged(), "during\x1b[0m ");
}

// On a V23 line ESC introduces a Minitel sequence and is never shown.
class TtyV23Test : public TtyReceiveTest {
 protected:
  void SetUp() override {
    TtyReceiveTest::SetUp();
    // The simulated port stays at 9600 baud; these settings alone make the emulator treat ESC as a
    // sequence.
    line_settings.v23_active = 1;
    line_settings.modem_type = 1;
    log_state = 1;
  }
};

TEST_F(TtyV23Test, EscapeAndItsByteAreSwallowed) {
  receive(
      "ab\x1b"
      "Acd");
  EXPECT_EQ(row_text(0, 0, 5), "abcd ");
  EXPECT_EQ(logged(),
            "ab\x1b"
            "cd");  // the byte after ESC is not logged
  EXPECT_EQ(sent(), "");
}

TEST_F(TtyV23Test, Escape9OtherIsSwallowedWhole) {
  // ESC, '9' and the 'x' go together, as a '9' always takes one more byte with it; the text starts
  // again at 'y'.
  receive(
      "\x1b"
      "9xyz");
  EXPECT_EQ(row_text(0, 0, 3), "yz ");
  EXPECT_EQ(v23_inverted, 0);
}

TEST_F(TtyV23Test, Escape9LReversesTheChannelAndShowsNothing) {
  local_echo = 0;
  receive(
      "\x1b"
      "9l");
  EXPECT_EQ(row_text(0, 0, 3), "   ");
  EXPECT_EQ(backlog_text(), "");
  EXPECT_EQ(logged(), "\x1b");
  // The ESC 9n reply goes out between two modem exchanges, each entered with "+++" and left with
  // ATO to go back on line.
  EXPECT_EQ(sent(),
            "+++ATS12=0\rATO\r\x1b"
            "9n+++ATR\rATO\r");
  EXPECT_EQ(v23_inverted, 1);
  EXPECT_EQ(local_echo, 1);
  // The echo setting from before the reversal is kept aside, here 0, while local echo itself is
  // turned on.
  EXPECT_EQ(saved_local_echo, 0);
}

TEST_F(TtyV23Test, TextAfterTheReversalIsNotLost) {
  // "OK" is already queued behind the sequence when the modem commands are sent, and must survive
  // them.
  receive(
      "\x1b"
      "9lOK");
  EXPECT_EQ(row_text(0, 0, 3), "OK ");
  EXPECT_EQ(logged(),
            "\x1b"
            "OK");
}

TEST_F(TtyV23Test, SlowSequenceIsLost) {
  // The '9' arrives after the 180 ms wait: the ESC is dropped alone and
  // the rest is ordinary text.
  line.inject("\x1b");
  host.at(host.now_us() + 300'000, [this] { line.inject("9l"); });
  run_terminal();
  // The first run goes idle with the ESC given up, before the 300 ms delivery; the clock has to be
  // moved on for "9l" to arrive.
  host.advance_us(400'000);
  run_terminal();
  EXPECT_EQ(row_text(0, 0, 3), "9l ");
  EXPECT_EQ(v23_inverted, 0);
  EXPECT_EQ(sent(), "");
}

TEST_F(TtyV23Test, EscapeWaitsOnTheSimulatedClock) {
  const uint64_t start = host.now_us();
  receive(
      "\x1b"
      "A");
  EXPECT_GE(host.now_us() - start, 180'000u);
  // A plain ESC sequence costs one 180 ms wait, even with its second byte already there; a second
  // wait would reach 360 ms.
  EXPECT_LT(host.now_us() - start, 360'000u);
}

TEST_F(TtyReceiveTest, EscapeIsAGlyphWhenTheLineIsNotV23) {
  receive(
      "\x1b"
      "9l");
  EXPECT_EQ(row_text(0, 0, 3),
            "\x1b"
            "9l");
  EXPECT_EQ(v23_inverted, 0);
  EXPECT_EQ(sent(), "");
}

class TtyAuxTest : public TtyReceiveTest {
 protected:
  static constexpr int kAuxPort = 2;
  void SetUp() override {
    TtyReceiveTest::SetUp();
    aux_line.set_cts(true);
    aux_line.set_dsr(true);
    pc::uart(kAuxPort).attach(&aux_line);
    ASSERT_TRUE(port_open(kAuxPort, 9600, 0, 8, 1, 512, 128));
    port_set_flow_mode(kAuxPort, 1);
    session_state.aux_port = kAuxPort;
  }
  void TearDown() override {
    session_state.aux_port = 0;
    port_close(kAuxPort);
    pc::uart(kAuxPort).attach(nullptr);
    TtyReceiveTest::TearDown();
  }
  zoka_test::TestLine aux_line;
};

TEST_F(TtyAuxTest, LineBytesAreCopiedToTheAuxiliaryPort) {
  receive("hello\r\n");
  // run_terminal watches the main line alone, so the last copied bytes may still need a pump to
  // leave the auxiliary port.
  pc::pump_now();
  EXPECT_EQ(aux_line.take_sent(), "hello\r\n");
}

TEST_F(TtyAuxTest, AuxiliaryBytesAreRelayedToTheLineOnePerStep) {
  aux_line.inject("ATZ\r");
  pc::pump_now();
  terminal_step();
  EXPECT_EQ(sent(), "A");
  // Five turns for three remaining bytes: the spare ones must send nothing more.
  for (int i = 0; i < 5; ++i) {
    pc::pump_now();
    terminal_step();
  }
  EXPECT_EQ(sent(), "TZ\r");
}

TEST_F(TtyAuxTest, AuxiliaryOnTheLinePortIsIgnored) {
  session_state.aux_port = kLinePort;
  receive("abc");
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(row_text(0, 0, 3), "abc");
}

}  // namespace
