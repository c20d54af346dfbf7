// ALT-L: opening a log on a new or existing file, pausing, resuming and
// closing it, and the dialog's mouse buttons.
#include "capture/log_file.h"
#include "capture_fixture.h"

namespace zoka_test {
namespace {

class LogDialog : public CaptureTest {
 protected:
  void open_log(const std::string& typed_name) {
    key(alt('l'));
    EXPECT_EQ(cells(10, 10, 10), " Enregistr");
    key(typed_name + "\r");
  }
};

TEST_F(LogDialog, AnExistingFileIsAppendedToUnderItsUpperCaseName) {
  write_file("SESSION.LOG", "before|");
  start();
  open_log("session.log");
  ASSERT_EQ(log_state, 1);
  h->remote_send("ab\x1b[1mc");
  h->run_ms(300);
  key(alt('l'));
  EXPECT_EQ(cells(6, 11, 11), "SESSION.LOG");
  EXPECT_EQ(cells(9, 14, 9), "  PAUSE  ");
  key("f");
  EXPECT_EQ(log_state, 0);
  EXPECT_EQ(file("SESSION.LOG"), "before|ab\x1b[1mc");
}

TEST_F(LogDialog, EscInTheNameLeavesTheLogClosedAndTheScreenAsItWas) {
  start();
  const std::string before = h->dump();
  key(alt('l'));
  key("abc\x1b", 400);
  EXPECT_EQ(log_state, 0);
  EXPECT_EQ(h->dump(), before);
}

TEST_F(LogDialog, PauseKeepsTheFileOpenAndCloseWritesWhatCameBeforeThePause) {
  start();
  open_log("s.log");
  h->remote_send("kept");
  h->run_ms(200);
  key(alt('l'));
  key("p");
  EXPECT_EQ(log_state, 2);
  h->remote_send("-dropped");
  h->run_ms(200);
  EXPECT_EQ(file("S.LOG"), "");  // still in the buffer
  key(alt('l'));
  EXPECT_EQ(cells(9, 14, 9), "  ACTIVE ");
  key("u");
  EXPECT_EQ(log_state, 1);
  h->remote_send("+again");
  h->run_ms(200);
  key(alt('l'));
  key("c");
  EXPECT_EQ(file("S.LOG"), "kept+again");
}

TEST_F(LogDialog, OpenFailureIsReportedAndTheLogStaysClosed) {
  start();
  open_log("no/such/folder/x.log");
  ASSERT_TRUE(h->run_until([&] { return cells(10, 11, 3) == " Im"; }));  // after the beeps
  EXPECT_EQ(cells(10, 11, 25), " Impossible de l'ouvrir! ");
  key(" ");
  EXPECT_EQ(log_state, 0);
}

TEST_F(LogDialog, MouseButtonsPauseAndCloseAndTheRightButtonLeaves) {
  start_with_mouse();
  open_log("m.log");
  key(alt('l'));
  key(click(12, 14));  // PAUSE
  EXPECT_EQ(log_state, 2);
  key(alt('l'));
  key(click(40, 20, 2));  // right button: as ESC
  EXPECT_EQ(log_state, 2);
  key(alt('l'));
  key(click(22, 15));  // FERME
  EXPECT_EQ(log_state, 0);
}

}  // namespace
}  // namespace zoka_test
