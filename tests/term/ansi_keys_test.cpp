// Keys in the ANSI terminal: the translation table, application cursor
// keys, insert mode, DoorWay, and typed characters.
#include <string>

#include "ansi_fixture.h"
#include "pc/video.h"

namespace {

struct KeyCase {
  KeyCode key;
  const char* normal;
  const char* application;  // with ESC [ ? 1 h
};

class AnsiKeyTableTest : public AnsiTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(AnsiKeyTableTest, Sends) {
  const KeyCase& c = GetParam();
  EXPECT_TRUE(ansi_translate_key(c.key));
  EXPECT_EQ(sent(), c.normal) << c.key;
  ansi_state.application_cursor_keys = 1;
  EXPECT_TRUE(ansi_translate_key(c.key));
  EXPECT_EQ(sent(), c.application) << c.key;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AnsiKeyTableTest,
    ::testing::Values(KeyCase{1059,
                              "\x1b"
                              "1",
                              "\x1bOP"},
                      KeyCase{1060,
                              "\x1b"
                              "2",
                              "\x1bOQ"},
                      KeyCase{1061,
                              "\x1b"
                              "3",
                              "\x1bOR"},
                      KeyCase{1062,
                              "\x1b"
                              "4",
                              "\x1bOS"},
                      KeyCase{1063,
                              "\x1b"
                              "5",
                              "\x1b"
                              "5"},
                      KeyCase{1067,
                              "\x1b"
                              "9",
                              "\x1b"
                              "9"},
                      KeyCase{1068,
                              "\x1b"
                              "0",
                              "\x1b"
                              "0"},
                      KeyCase{kKeyHome, "\x1b[H", "\x1b[H"}, KeyCase{kKeyUp, "\x1b[A", "\x1bOA"},
                      KeyCase{kKeyDown, "\x1b[B", "\x1bOB"}, KeyCase{kKeyLeft, "\x1b[D", "\x1bOD"},
                      KeyCase{kKeyRight, "\x1b[C", "\x1bOC"}, KeyCase{kKeyEnd, "\x1b[K", "\x1b[K"},
                      KeyCase{kKeyDel, "\x7f", "\x7f"}, KeyCase{1084, "\x1b!", "\x1b!"},
                      KeyCase{1085, "\x1b@", "\x1b@"}, KeyCase{1089, "\x1b^", "\x1b^"},
                      KeyCase{1093, "\x1b)", "\x1b)"},
                      KeyCase{kKeyCtrlPgDn, "\x1b[H\x1b[2J", "\x1b[H\x1b[2J"},
                      KeyCase{kKeyCtrlHome, "\x1b[L", "\x1b[L"},
                      KeyCase{kKeyCtrlPgUp, "\x1b[M", "\x1b[M"}));

TEST_F(AnsiTest, UntranslatedKeysAreLeftToTheCommandsAndTheLine) {
  for (KeyCode key : {kKeyPgUp, kKeyPgDn, static_cast<KeyCode>(1045), static_cast<KeyCode>('a')})
    EXPECT_FALSE(ansi_translate_key(key)) << key;
  EXPECT_EQ(sent(), "");
}

TEST_F(AnsiTest, CursorSidewaysMakesTheNextEchoHarmless) {
  receive("abc");
  EXPECT_TRUE(ansi_translate_key(kKeyLeft));
  EXPECT_EQ(destructive_motion, 0);
  receive("\b");  // the server's echo of the motion moves without erasing
  EXPECT_EQ(row_text(0, 0, 3), "abc");
  receive("\b");
  EXPECT_EQ(row_text(0, 0, 3), "a c");
}

TEST_F(AnsiTest, InsTogglesInsertModeAndTheCursorShape) {
  const uint8_t normal_start = pc::video_state().cursor_start;
  EXPECT_TRUE(ansi_translate_key(kKeyIns));
  EXPECT_EQ(insert_mode, 1);
  EXPECT_EQ(sent(), "\x1b[4h");
  EXPECT_NE(pc::video_state().cursor_start, normal_start);
  EXPECT_TRUE(ansi_translate_key(kKeyIns));
  EXPECT_EQ(insert_mode, 0);
  EXPECT_EQ(sent(), "\x1b[4l");
  EXPECT_EQ(pc::video_state().cursor_start, normal_start);
}

TEST_F(AnsiTest, TypedBracketForgetsAPendingSequence) {
  receive("\x1b[3");
  EXPECT_EQ(ansi_state.parser_state, 3);
  press('[', 0x1A);
  run_terminal();
  EXPECT_EQ(ansi_state.parser_state, 0);
  EXPECT_EQ(sent(), "[");
  receive("C");
  EXPECT_EQ(row_text(0, 0, 1), "C");
}

TEST_F(AnsiTest, TypedCharactersGoOutFoldedOnSevenBitLines) {
  line_settings.data_bits = 7;
  local_echo = 1;
  press(0x82, 0x12);  // é
  run_terminal();
  EXPECT_EQ(sent(), "e");
  EXPECT_EQ(read_char_at(0, 0), 'e');
}

TEST_F(AnsiTest, DoorWaySendsScanCodesUntilAltEquals) {
  doorway_mode = 1;
  pc::keyboard_event(0x3B, 0, 0);  // F1
  run_terminal();
  EXPECT_EQ(sent(), std::string("\x00\x3B", 2));
  pc::keyboard_event(0x49, 0, 0);  // PgUp: no menu in this mode
  run_terminal();
  EXPECT_EQ(sent(), std::string("\x00\x49", 2));
  EXPECT_FALSE(screen_state.screen_saved);
  press('x', 0x2D);  // characters are typed as usual
  run_terminal();
  EXPECT_EQ(sent(), "x");
  pc::keyboard_event(0x83, 0, pc::kShiftAlt);  // ALT-=
  run_terminal();
  EXPECT_EQ(doorway_mode, 0);
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(row_text(2, 2, 29), "Retour au  terminal standard.");
  pc::keyboard_event(0x3B, 0, 0);  // F1 is translated again
  run_terminal();
  EXPECT_EQ(sent(),
            "\x1b"
            "1");
}

}  // namespace
