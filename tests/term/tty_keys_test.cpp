// Typed keys in the TTY emulator: to the line, folded on 7-bit lines,
// echoed locally, command keys kept off the line.
#include <string>

#include "terminal_fixture.h"

namespace {

using TtyKeysTest = TerminalTest;

// Enter goes out as a bare CR, and with local echo off nothing reaches the screen until the other
// end sends it back.
TEST_F(TtyKeysTest, TypedCharactersGoToTheLine) {
  press('A');
  press('\r', 0x1C);
  run_terminal();
  EXPECT_EQ(sent(), "A\r");
  EXPECT_EQ(row_text(0, 0, 2), "  ");  // no echo
}

TEST_F(TtyKeysTest, SevenBitLinesGetPlainAscii) {
  struct Case {
    uint8_t data_bits;
    uint8_t typed;
    uint8_t sent;
  } cases[] = {
      {7, 0x82, 'e'},  // é
      {7, 0xAB, '*'},  // ½
      {7, 0x87, 'c'},  // ç
      {7, 'z', 'z'},  {8, 0x82, 0x82}, {8, 0xAB, 0xAB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.data_bits) << " bits, typed " << int(c.typed));
    // Just the setting changes; the port stays open with 8 data bits. The fold is therefore done
    // by the program: dropping the top bit of 0x82 would give 0x02, not 'e'.
    line_settings.data_bits = c.data_bits;
    press(c.typed);
    run_terminal();
    EXPECT_EQ(sent(), std::string(1, static_cast<char>(c.sent)));
  }
}

TEST_F(TtyKeysTest, LocalEchoShowsWhatWasSent) {
  local_echo = 1;
  line_settings.data_bits = 7;
  cursor_to(0, 4);
  press('O');
  press(0x82);
  run_terminal();
  EXPECT_EQ(sent(), "Oe");
  // The echo shows the folded 'e', not the typed 0x82, and goes to the back-log like received
  // text.
  EXPECT_EQ(row_text(4, 0, 2), "Oe");
  EXPECT_EQ(backlog_text(), "Oe");
}

TEST_F(TtyKeysTest, CommandKeyEndsTheStepBeforeTheLineIsRead) {
  line.inject("x");
  pc::keyboard_event(0x01, 0, 0);  // KeyCode 1001, bound to no command
  pc::pump_now();
  // Both inputs must be pending before the single step, or the test would not prove which one was
  // taken first.
  ASSERT_TRUE(port_rx_ready(kLinePort));
  ASSERT_TRUE(key_waiting());
  tty_step();
  EXPECT_FALSE(key_waiting());
  EXPECT_EQ(sent(), "");
  EXPECT_TRUE(port_rx_ready(kLinePort));  // the byte waits for the next step
}

TEST_F(TtyKeysTest, FoldTableCoversTheFrenchLetters) {
  const std::string from =
      "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F\x90"
      "\x93\x94\x95\x96\x97\x98\x99\x9A\xA0\xA1\xA2\xA3\xA4\xA5\xB3";
  const std::string to = "CueaaaaceeeiiiAAEooouuyOUaiounN|";
  // The two strings pair up by position: 0x80 gives 'C', 0xB3 gives '|'.
  ASSERT_EQ(from.size(), to.size());
  for (size_t i = 0; i < from.size(); ++i) {
    uint8_t byte = static_cast<uint8_t>(from[i]);
    fold_to_ascii(byte);
    EXPECT_EQ(byte, static_cast<uint8_t>(to[i])) << "byte " << int(uint8_t(from[i]));
  }
  int stars = 0;
  for (int b = 128; b < 256; ++b) {
    uint8_t byte = static_cast<uint8_t>(b);
    fold_to_ascii(byte);
    EXPECT_LT(byte, 128) << b;
    stars += byte == '*';
  }
  // High bytes outside the list become '*': 128 less the 32 listed leaves 96. A letter added to
  // the fold table must be added to both strings too.
  EXPECT_EQ(stars, 128 - static_cast<int>(from.size()));
  for (int b = 0; b < 128; ++b) {
    uint8_t byte = static_cast<uint8_t>(b);
    fold_to_ascii(byte);
    EXPECT_EQ(byte, b);
  }
}

}  // namespace
