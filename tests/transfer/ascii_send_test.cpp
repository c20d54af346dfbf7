// ASCII send: line ends, SUB, 7-bit folding, Videotex line ends, pacing
// and Escape.
#include "transfer/ascii/ascii_send.h"

#include <gtest/gtest.h>

#include <string>

#include "base/session.h"
#include "pc/cp437.h"
#include "pc/keyboard.h"
#include "transfer/line_fixture.h"

namespace {

class AsciiSendTest : public ScriptedLineTest {
 protected:
  void TearDown() override {
    session_state.emulation = Emulation::kTty;
    ScriptedLineTest::TearDown();
  }
  std::string send(const std::string& text, SendMode mode = kSendPlain) {
    write_file("t.txt", text);
    ascii_send(open_file("t.txt", pc::kDosRead), mode);
    return sent();
  }
};

TEST_F(AsciiSendTest, LineEndsSubAndFolding) {
  struct Case {
    uint8_t data_bits;
    uint8_t videotex;
    std::string text;
    std::string expected;
  } cases[] = {
      {8, 0, "un\r\ndeux\nfin\x1a", "un\rdeux\rfin"},
      {8, 0,
       "a\x1a"
       "b",
       "ab"},
      {7, 0, "caf\x82 \xc4\xc4!", "cafe **!"},
      {8, 1, "ligne\r\nsuite", "ligne\x13Hsuite"},
  };
  for (const Case& c : cases) {
    line_settings.data_bits = c.data_bits;
    session_state.emulation = c.videotex ? Emulation::kVideotex : Emulation::kTty;
    EXPECT_EQ(send(c.text), c.expected) << c.text;
  }
}

TEST_F(AsciiSendTest, PacingAndLineEndDelays) {
  line_settings.speed = 1200;
  uint64_t start = pc::now_us();
  send("ab\ncd\n");
  EXPECT_GE(pc::now_us() - start, 2 * 150'000u) << "150 ms after each line end at 1200";
  EXPECT_LT(pc::now_us() - start, 2 * 150'000u + 100'000u);
  start = pc::now_us();
  EXPECT_EQ(send("abcd", kSendDollar), "abcd");
  EXPECT_GE(pc::now_us() - start, 4 * 130'000u) << "130 ms before each character";
  EXPECT_EQ(ascii_line_end_delay_ms(75), 500);
  EXPECT_EQ(ascii_line_end_delay_ms(9600), 50);
  EXPECT_EQ(ascii_line_end_delay_ms(57600), 10);
}

TEST_F(AsciiSendTest, EscapeWhileWaitingForRoomStopsAtOnce) {
  line.limit_write_room(10);
  host.at(3'000'000, [] { pc::keyboard_event(0x01, 27, 0); });
  std::string seen;
  host.at(4'500'000, [&] { seen = text_at(30, 10, 22); });
  const std::string out = send(std::string(20000, 'z'));
  EXPECT_EQ(seen, " Envoi stoppé par ESC"_cp437);
  EXPECT_LT(out.size(), 20u) << "the queued bytes were dropped";
  EXPECT_EQ(text_at(30, 10, 22), "") << "the screen is back";
}

}  // namespace
