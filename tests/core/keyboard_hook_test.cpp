// Ctrl-C and Ctrl-P go straight to the line from the keyboard hook, in the
// terminal and inside a dialog's own key loop alike.
#include <gtest/gtest.h>

#include "support/harness.h"

namespace {

using zoka_test::Harness;

void settle(Harness& h) {
  ASSERT_TRUE(h.wait_for_sent("\r"));
  h.run_ms(1000);
  h.take_sent();
}

TEST(KeyboardHook, CtrlCAndCtrlPReachTheLineOnceFromTheTerminal) {
  Harness h;
  settle(h);
  h.type("\x03");
  h.type("\x10");
  h.type("a");
  h.run_ms(200);
  // Once each: the terminal never sees the two keys.
  EXPECT_EQ(h.take_sent(),
            "\x03\x10"
            "a");
}

TEST(KeyboardHook, CtrlCReachesTheLineWhileADialogIsOpen) {
  Harness h;
  settle(h);
  h.type("\x1bp");  // ALT-P: the line parameters dialog
  ASSERT_TRUE(h.wait_for_text("PARAMETRES DE COMMUNICATION"));
  h.type("\x03");
  h.run_ms(100);
  h.type("\x10");
  h.run_ms(100);
  EXPECT_EQ(h.take_sent(), "\x03\x10");
  EXPECT_NE(h.screen_text().find("PARAMETRES DE COMMUNICATION"), std::string::npos);
  h.type("\x1b");  // Esc leaves the dialog unchanged
  ASSERT_TRUE(
      h.run_until([&] { return h.screen_text().find("PARAMETRES") == std::string::npos; }, 2000));
}

}  // namespace
