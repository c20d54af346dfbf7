// The memo file, and a marked block sent to the server or kept in the memo
// with the block menu.
#include <cstring>
#include <vector>

#include "capture/memo.h"
#include "capture_fixture.h"
#include "screen/mouse.h"

namespace zoka_test {
namespace {

constexpr const char* kHeader =
    "\r\nZoka 1.31 ----- M\x82mo du Ven 15 Mars 2024  10:00 -----\r\n\r\n";

class Memo : public CaptureTest {
 protected:
  void show(const std::string& ansi) {
    h->remote_send("\x1b[2J\x1b[1;1H" + ansi);
    h->run_ms(300);
  }
  // Marks the rectangle with a drag and waits for the block menu.
  void mark(int left, int top, int right, int bottom) {
    key(mouse_press(0, left, top), 1000);
    key(mouse_drag_to(right, bottom), 100);
    key(mouse_release(0, right, bottom));
    ASSERT_TRUE(h->wait_for_text("Envoyer ce bloc"));
  }
};

TEST(MemoDate, WeekdayDayMonthYearAndTime) {
  EXPECT_EQ(memo_date_text({1992, 9, 1, 2}, {9, 5, 0, 0}), "Mar 1 Septembre 1992  09:05");
  EXPECT_EQ(memo_date_text({2000, 2, 29, 2}, {23, 59, 0, 0}), "Mar 29 F\x82vrier 2000  23:59");
}

TEST_F(Memo, TwoMemosAppendTwoDatedSectionsWithEmptyRowsEmpty) {
  start();
  show("first row   \r\n\r\n\x1b[1;31mthird\x01row");
  key(alt('k'));
  key(alt('k'));
  std::string section = kHeader;
  section += "first row\r\n\r\nthird*row\r\n";
  for (int row = 3; row < 24; ++row) section += "\r\n";
  section += "\r\n";
  EXPECT_EQ(file("RIRIDEZE.ZAR"), section + section);
}

TEST_F(Memo, InVideotexTheMemoHoldsThePageAlone) {
  start();
  key(alt('v'), 500);
  h->remote_send("\x0c\x1f\x41\x41page");  // on the page's row 1
  h->run_ms(500);
  ASSERT_NE(h->screen_text().find("page"), std::string::npos);
  key(alt('k'));
  const std::string memo = file("RIRIDEZE.ZAR");
  ASSERT_EQ(memo.rfind(kHeader, 0), 0u);
  std::vector<std::string> lines;
  for (size_t at = std::strlen(kHeader); at < memo.size();) {
    const size_t end = memo.find("\r\n", at);
    lines.push_back(memo.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_GE(lines.size(), 25u);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 40u) << line;
  EXPECT_EQ(lines[1], "page") << "the page's 40 columns, not the frame around it";
}

TEST_F(Memo, AnAnnotatedBlockIsSentLineByLineAndCutAtTheRightLimit) {
  start_with_mouse();
  show("first line\r\nsecond line\r\nthird\x1b[2;71H");
  mark(0, 0, 10, 1);
  key("\x1b[B\x1b[B\x1b[B\r");  // down to "Bloc annoté", switched on
  EXPECT_EQ(h->screen_text().find("NON"), std::string::npos);
  key("\x1b[A\x1b[A\r", 1000);  // "Immédiatement au Serveur"
  // The counter starts at the cursor's column 70 and the limit is 77: the
  // annotation and five characters fit.
  EXPECT_EQ(h->take_sent(), "> first\r> secon\r");
  EXPECT_STREQ(block_buffer[1], "second line") << "the block is kept";
}

TEST_F(Memo, TheBlockGoesToTheMemoFileWithItsAnnotation) {
  start_with_mouse();
  show("alpha beta\r\ngamma\r\n");
  mark(0, 0, 9, 1);
  key("\x1b[B\x1b[B\x1b[B\r");  // annotation on
  key("\x1b[A\r");              // "Dans le fichier RiriDeze.ZAR"
  EXPECT_EQ(file("RIRIDEZE.ZAR"), std::string(kHeader) + "> alpha beta\r\n> gamma\r\n");
  EXPECT_EQ(h->take_sent(), "");
}

TEST_F(Memo, TheAnnotationTextIsEditedInPlace) {
  start_with_mouse();
  show("alpha beta\r\ngamma\r\n");
  mark(0, 0, 9, 1);
  key("\x1b[B\x1b[B\x1b[B\r\x1b[B\r");  // annotation on, then its text
  key("\x08\x08| \r");
  EXPECT_STREQ(config.quote_prefix, "| ");
  key("\x1b[A\x1b[A\x1b[A\r", 1000);  // send
  EXPECT_EQ(h->take_sent(), "| alpha beta\r| gamma\r");
}

TEST_F(Memo, InVideotexLinesEndWithSuiteAndLettersAreFolded) {
  start_with_mouse();
  key(alt('v'), 500);
  h->remote_send(
      "\r\n caf\x19\x42"
      "e ok");  // the acute accent of the G2 set
  h->run_ms(300);
  const auto [col, row] = find_on_screen("caf\xC3\xA9");
  ASSERT_GE(col, 0);
  h->take_sent();
  mark(col, row, col + 6, row);
  key("\x1b[B\r", 1000);
  EXPECT_EQ(h->take_sent(), "cafe ok\x13H");
}

}  // namespace
}  // namespace zoka_test
