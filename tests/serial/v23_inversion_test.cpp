// V23 channel reversal on a Hayes modem: ALT-I asks the server, the
// server's ESC 9 l reverses, a second ALT-I puts it back; the escape
// guard is set to zero before each "+++".
#include <gtest/gtest.h>

#include "dialer_fixture.h"
#include "serial/line_settings.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"
#include "term/terminal.h"

namespace {

using zoka_test::DialerTest;

constexpr const char* kAltI =
    "\x1b"
    "i";
constexpr const char* kGuardZero = "+++ATS12=0\rATO\r";

TEST_F(DialerTest, AltITwiceWithTheServersAnswerBetween) {
  start();
  line_settings.v23_active = 1;
  local_echo = 0;
  h->type(kAltI);
  const uint64_t asked_ms = h->now_ms();
  const uint64_t request_ms = sent_at_ms(std::string(kGuardZero) + "\x13L");
  // "+++", a second, the register, half a second, ATO, 0.1 s.
  EXPECT_GE(request_ms - asked_ms, 1'600u);
  EXPECT_EQ(v23_inverted, 0);
  h->take_sent();

  h->remote_send(
      "\x1b"
      "9l");
  EXPECT_TRUE(h->wait_for_sent(std::string(kGuardZero) + "\x1b"
                                                         "9n+++ATR\rATO\r"));
  ASSERT_TRUE(h->run_until([] { return v23_inverted == 1; }));
  EXPECT_EQ(local_echo, 1);
  h->run_ms(1'000);
  h->take_sent();

  h->type(kAltI);
  EXPECT_TRUE(h->wait_for_sent(std::string(kGuardZero) + "+++ATS34=8\rATS12=50\rATO\r"));
  ASSERT_TRUE(h->run_until([] { return v23_inverted == 0; }));
  EXPECT_EQ(local_echo, 0);
}

// The answer ESC 9 n cannot leave while CTS stays low; the reversal goes on
// after the time the bytes would take and two seconds more.
TEST_F(DialerTest, AModemThatNeverRaisesCtsDoesNotHoldTheReversal) {
  start();
  line_settings.v23_active = 1;
  port_set_flow_mode(line_settings.port, 2);
  h->line().set_cts(false);
  h->remote_send(
      "\x1b"
      "9l");
  const uint64_t asked_ms = h->now_ms();
  ASSERT_TRUE(h->run_until([] { return v23_inverted == 1; }, 20'000));
  EXPECT_GE(h->now_ms() - asked_ms, 2'000u);
  EXPECT_LE(h->now_ms() - asked_ms, 8'000u);
}

TEST_F(DialerTest, EscNineLWithoutV23ReversesNothing) {
  start();
  ASSERT_EQ(line_settings.v23_active, 0);
  h->remote_send(
      "\x1b"
      "9l");
  h->run_ms(3'000);
  EXPECT_EQ(h->take_sent(), "");
  EXPECT_EQ(v23_inverted, 0);
}

}  // namespace
