// The mouse in terminal mode: a click sends the word under the pointer
// (Minitel key names as keys in Videotex), a drag marks a block, the right
// button opens the command menu.
#include "capture_fixture.h"
#include "screen/mouse.h"
#include "term/terminal.h"

namespace zoka_test {
namespace {

TEST(MinitelKeyNames, ComparedInOrderUpToTheShorterText) {
  struct Case {
    const char* word;
    char key;
  };
  const Case cases[] = {
      {"Sommaire", 'F'},
      {"ENV", 'A'},
      {"S", 'H'},
      {"envoi", 'A'},
      {"Retour", 'B'},
      {"SUITE", 'H'},
      {"Suivant", 0},
      {"CORRECTION", 'G'},
      {"annulation", 'E'},
      {"Guide", 'D'},
      {"REPETITION", 'C'},
      {"FIN", 'I'},
      {"Connexion", 'I'},
      {"CNX", 'I'},
      {"bonjour", 0},
      {"12", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(minitel_key_of_word(c.word), c.key) << c.word;
}

class MouseClicks : public CaptureTest {
 protected:
  void show(const std::string& text) {
    h->remote_send("\x1b[2J\x1b[1;1H" + text);
    h->run_ms(300);
  }
};

TEST_F(MouseClicks, AClickInTtyAnywhereOnAWordSendsItAndEnter) {
  start_with_mouse();
  key(alt('t'));
  h->remote_send("\r\ntype help: ");
  h->run_ms(300);
  const auto [col, row] = find_on_screen("type help:");
  ASSERT_GE(col, 0);
  h->take_sent();
  key(click(col + 7, row));  // the 'l' of help
  EXPECT_EQ(h->take_sent(), "help\r");
  key(click(col + 4, row));  // the blank between the words
  EXPECT_EQ(h->take_sent(), "\r");
}

TEST_F(MouseClicks, InVideotexKeyNamesAreSentAsMinitelKeys) {
  start_with_mouse();
  key(alt('v'));
  h->run_ms(500);
  h->take_sent();
  h->remote_send("\r\n Sommaire ENV S 3615");
  h->run_ms(500);
  const auto [col, row] = find_on_screen("Sommaire ENV");
  ASSERT_GE(col, 0) << h->screen_text();
  struct Case {
    int offset;
    std::string sent;
  };
  const Case cases[] = {
      {3,
       "\x13"
       "F"},  // Sommaire begins with SOMM
      {10,
       "\x13"
       "A"},  // ENV, the beginning of ENVOI
      {13,
       "\x13"
       "H"},  // a lone S: Suite comes before Sommaire
      {16,
       "3615\x13"
       "A"},  // no key name: the word and Envoi
      {8,
       "\x13"
       "A"},  // a blank cell
  };
  for (const Case& c : cases) {
    key(click(col + c.offset, row));
    EXPECT_EQ(h->take_sent(), c.sent) << c.offset;
  }
}

TEST_F(MouseClicks, ADragThatEndsWhereItStartedSelectsNothing) {
  start_with_mouse();
  show("some text here");
  const std::string before = h->dump();
  key(mouse_press(0, 2, 0), 1000);  // held past the click time
  EXPECT_EQ(h->attr_at(2, 0), 0x30) << "the anchor is marked";
  key(mouse_drag_to(6, 0), 100);
  EXPECT_EQ(h->attr_at(6, 0), 0x30);
  key(mouse_drag_to(2, 0), 100);
  EXPECT_NE(h->attr_at(6, 0), 0x30) << "the columns given back";
  key(mouse_release(0, 2, 0));
  EXPECT_EQ(h->dump(), before) << "no block menu";
}

TEST_F(MouseClicks, BlocksOfOneRowAreCopiedAndTwoByTwoAreNot) {
  start_with_mouse();
  show("0123456789abcdef\r\nsecond row");
  key(mouse_press(0, 0, 0), 1000);
  key(mouse_drag_to(9, 0), 100);
  key(mouse_release(0, 9, 0));
  EXPECT_STREQ(block_buffer[0], "0123456789");
  EXPECT_STREQ(block_buffer[1], "");
  ASSERT_TRUE(h->wait_for_text("Envoyer ce bloc"));
  key("\x1b");

  key(mouse_press(0, 0, 0), 1000);
  key(mouse_drag_to(1, 1), 100);
  key(mouse_release(0, 1, 1));
  EXPECT_STREQ(block_buffer[0], "") << "narrower than 3 and lower than 3";
  EXPECT_EQ(h->screen_text().find("Envoyer ce bloc"), std::string::npos);
}

TEST_F(MouseClicks, TheMenuClosesByItselfAfterThirtySeconds) {
  start_with_mouse();
  const std::string before = h->dump();
  key(click(40, 10, 2));
  ASSERT_TRUE(h->wait_for_text("Commandes Souris"));
  h->run_ms(29000);
  EXPECT_NE(h->screen_text().find("Commandes Souris"), std::string::npos);
  h->run_ms(2000);
  EXPECT_EQ(h->screen_text().find("Commandes Souris"), std::string::npos);
  EXPECT_EQ(h->dump().substr(h->dump().find('\n')), before.substr(before.find('\n')));
}

TEST_F(MouseClicks, TheMenuRunsABuiltInEntryAndAUserText) {
  start_with_mouse();
  key(click(40, 10, 2));
  ASSERT_TRUE(h->wait_for_text("HEURE"));
  // HEURE: built-in entry 12, second label row; its band is rows 19..21.
  key(click(46, 20));
  ASSERT_TRUE(h->wait_for_text("Zoka vous offre"));
  key("\x1b");
  EXPECT_EQ(h->screen_text().find("Zoka vous offre"), std::string::npos);
}

}  // namespace
}  // namespace zoka_test
