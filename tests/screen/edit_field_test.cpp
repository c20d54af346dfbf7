// The line editor of dialogs: how each key changes the text and the
// screen, how the field is left, and that waiting for a key sleeps.
#include <cstring>
#include <string>

#include "key_script.h"
#include "screen_fixture.h"

namespace {

constexpr uint8_t kCol = 10;
constexpr uint8_t kRow = 5;
constexpr uint8_t kAttr = 0x17;

}  // namespace

class EditFieldTest : public ScreenTest {
 protected:
  KeyCode edit(const char* initial, uint8_t max_len, uint8_t mode,
               const std::vector<KeyCode>& keys) {
    std::memset(buffer, '#', sizeof buffer);
    std::strcpy(buffer, initial);
    press_all(keys);
    return edit_field(kCol, kRow, buffer, kAttr, max_len, mode);
  }
  std::string field_cells(int count) const { return row_text(kRow, kCol, count); }

  zoka_test::SimHost host;
  SpeakerRecorder speaker;
  char buffer[80];
  int last_cursor_col = -1;
};

TEST_F(EditFieldTest, KeysAndResults) {
  struct Case {
    const char* name;
    const char* initial;
    uint8_t mode;
    std::vector<KeyCode> keys;
    KeyCode result;
    const char* text;
    const char* screen;  // the field's cells afterwards
  } cases[] = {
      {"esc mode 0", "ABC", 0, {'x', kKeyEsc}, 27, "", "x   "},
      {"esc mode 1", "ABC", 1, {kKeyEsc}, 27, "", "ABC "},
      {"esc mode 2", "ABC", 2, {'z', kKeyEsc}, 27, "", "zABC"},
      {"mode 0 ignores the old text", "ABC", 0, {'X', kKeyEnter}, 13, "X", "X   "},
      {"mode 0 enter at once", "ABC", 0, {kKeyEnter}, 13, "", "    "},
      {"mode 1 appends", "ABC", 1, {'D', kKeyEnter}, 13, "ABCD", "ABCD"},
      {"mode 2 inserts at start", "ABC", 2, {'D', kKeyEnter}, 13, "DABC", "DABC"},
      {"up in mode 0 is enter", "", 0, {'a', 'b', kKeyUp}, 13, "ab", "ab  "},
      {"down in mode 0 is enter", "", 0, {'a', kKeyDown}, 13, "a", "a   "},
      {"up in mode 1", "ABC", 1, {'D', kKeyUp}, 1072, "ABCD", "ABCD"},
      {"down in mode 2", "ABC", 2, {kKeyDown}, 1080, "ABC", "ABC "},
      {"home then del", "ABC", 1, {kKeyHome, kKeyDel, kKeyEnter}, 13, "BC", "BC  "},
      {"backspace at end", "ABC", 1, {kKeyBackspace, kKeyEnter}, 13, "AB", "AB  "},
      {"backspace inside", "ABCD", 1, {kKeyLeft, kKeyBackspace, kKeyEnter}, 13, "ABD", "ABD "},
      {"backspace at start", "ABC", 2, {kKeyBackspace, kKeyEnter}, 13, "ABC", "ABC "},
      {"del at end removes before", "ABC", 1, {kKeyDel, kKeyEnter}, 13, "AB", "AB  "},
      {"del inside keeps position",
       "ABCD",
       2,
       {kKeyRight, kKeyDel, 'x', kKeyEnter},
       13,
       "AxCD",
       "AxCD"},
      {"del on empty", "", 1, {kKeyDel, kKeyEnter}, 13, "", "    "},
      {"left at start, right at end",
       "AB",
       2,
       {kKeyLeft, 'x', kKeyEnd, kKeyRight, 'y', kKeyEnter},
       13,
       "xABy",
       "xABy"},
      {"home and end", "ABC", 1, {kKeyHome, '1', kKeyEnd, '2', kKeyEnter}, 13, "1ABC2", "1ABC2"},
      {"alt-space ignored",
       "AB",
       1,
       {kKeyAltSpace, kKeyCtrlSpace, kKeyF1, kKeyEnter},
       13,
       "AB",
       "AB  "},
      {"tab is a character", "A", 1, {kKeyTab, kKeyEnter}, 13, "A\t", "A\t  "},
      {"control codes inserted", "", 0, {1, 31, kKeyEnter}, 13, "\x01\x1f", "\x01\x1f  "},
      {"cp437 letters", "", 0, {0x82, 0x85, kKeyEnter}, 13, "\x82\x85", "\x82\x85  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_screen(0x07);
    EXPECT_EQ(edit(c.initial, 20, c.mode, c.keys), c.result);
    EXPECT_STREQ(buffer, c.text);
    EXPECT_EQ(field_cells(static_cast<int>(std::strlen(c.screen))), c.screen);
  }
}

TEST_F(EditFieldTest, FullFieldBeepsAndKeepsText) {
  EXPECT_EQ(edit("ABC", 3, 1, {'d', kKeyHome, kKeyDel, kKeyEnter}), 13);
  EXPECT_STREQ(buffer, "BC");
  EXPECT_EQ(field_cells(4), "BC  ");  // the cell where the C stood is blanked
  ASSERT_FALSE(speaker.events.empty());
  EXPECT_NEAR(speaker.events.front().frequency_hz, 440, 2);
}

TEST_F(EditFieldTest, TextIsWrittenInTheFieldAttribute) {
  edit("AB", 10, 1, {'c', kKeyEnter});
  EXPECT_EQ(read_attr_at(kCol, kRow), kAttr);
  EXPECT_EQ(read_attr_at(kCol + 2, kRow), kAttr);
  EXPECT_EQ(read_attr_at(kCol + 3, kRow), 0x07);  // no padding beyond the text

  screen_state.colour_active = 0;
  edit("AB", 10, 1, {kKeyEnter});
  EXPECT_EQ(read_attr_at(kCol, kRow), 0x07);
  std::strcpy(buffer, "AB");
  press(kKeyEnter);
  edit_field(kCol, kRow, buffer, 0x70, 10, 1);
  EXPECT_EQ(read_attr_at(kCol, kRow), 0x70);
}

TEST_F(EditFieldTest, CursorFollowsTheEditAndComesBack) {
  goto_xy(2, 20);
  host.on_pump([this] {
    // While waiting for the second key the cursor stands after "AB" + 'x'.
    if (screen_state.cursor_row == kRow) last_cursor_col = screen_state.cursor_col;
    return false;
  });
  host.at(1000, [] { press('x'); });
  host.at(2000, [] { press(kKeyEnter); });
  std::strcpy(buffer, "AB");
  EXPECT_EQ(edit_field(kCol, kRow, buffer, kAttr, 10, 1), 13);
  EXPECT_EQ(last_cursor_col, kCol + 3);
  EXPECT_EQ(screen_state.cursor_col, 2);
  EXPECT_EQ(screen_state.cursor_row, 20);

  goto_xy(2, 20);
  EXPECT_EQ(edit("AB", 10, 1, {kKeyLeft, kKeyUp}), kKeyUp);
  EXPECT_EQ(screen_state.cursor_col, kCol + 1);  // left where the edit was
  EXPECT_EQ(screen_state.cursor_row, kRow);
}

TEST_F(EditFieldTest, WaitingForAKeySleeps) {
  host.at(30'000'000, [] { press(kKeyEnter); });
  std::strcpy(buffer, "abc");
  EXPECT_EQ(edit_field(kCol, kRow, buffer, kAttr, 10, 1), 13);
  EXPECT_EQ(host.now_us(), 30'000'000u);
  EXPECT_LT(host.pump_count(), 10u);
}

TEST_F(EditFieldTest, InitialTextLongerThanTheFieldIsCut) {
  EXPECT_EQ(edit("ABCDEFGH", 4, 1, {'x', kKeyEnter}), 13);
  EXPECT_STREQ(buffer, "ABCD");
  EXPECT_EQ(buffer[5], 'F');  // nothing written past max_len + 1 bytes
}

TEST_F(EditFieldTest, FieldRunningPastTheRowFollowsTheText) {
  std::strcpy(buffer, "");
  press_all({'a', 'b', 'c', 'd', kKeyBackspace, kKeyEnter});
  edit_field(77, kRow, buffer, kAttr, 10, 0);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(row_text(kRow, 77, 3), "abc");
  EXPECT_EQ(read_char_at(0, kRow + 1), ' ');
  EXPECT_EQ(read_attr_at(0, kRow + 1), kAttr);  // the blanked cell of the 'd'
}
