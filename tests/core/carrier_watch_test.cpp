// The main loop's carrier watch: the grace of ten 100 ms turns, and the
// Minitel connection pair sent once on the first carrier in Videotex.
#include <gtest/gtest.h>

#include "base/session.h"
#include "support/harness.h"

namespace {

using zoka_test::Harness;
using zoka_test::HarnessOptions;

// Start-up done (a modem without carrier has had its set-up string).
void settle(Harness& h) {
  ASSERT_TRUE(h.wait_for_text("ALT-Z"));
  h.run_ms(4000);
  h.take_sent();
}

TEST(CarrierWatch, ALossIsOnlyTakenAfterTenTurnsOfAHundredMs) {
  HarnessOptions options;
  options.carrier = true;
  Harness h(options);
  settle(h);
  ASSERT_EQ(session_state.carrier_seen, 1);

  h.set_carrier(false);
  const uint64_t lost_at = h.now_ms();
  ASSERT_TRUE(h.run_until([] { return session_state.carrier_seen == 0; }, 3000));
  const uint64_t grace = h.now_ms() - lost_at;
  EXPECT_GE(grace, 1000u);
  EXPECT_LE(grace, 1150u);
}

TEST(CarrierWatch, AShortDropChangesNothing) {
  HarnessOptions options;
  options.carrier = true;
  Harness h(options);
  settle(h);

  h.set_carrier(false);
  h.run_ms(500);
  EXPECT_EQ(session_state.carrier_seen, 1);
  h.set_carrier(true);
  h.run_ms(3000);
  EXPECT_EQ(session_state.carrier_seen, 1);
  EXPECT_EQ(h.take_sent(), "");
}

TEST(CarrierWatch, VideotexSendsTheConnectionPairOnceAfter600Ms) {
  HarnessOptions options;
  options.configure = [](ConfigBlock& c) { c.start_terminal = 2; };
  Harness h(options);
  ASSERT_TRUE(h.wait_for_sent("\r"));
  h.run_ms(1000);
  h.take_sent();
  EXPECT_EQ(session_state.carrier_seen, 0);

  h.set_carrier(true);
  h.run_ms(550);
  EXPECT_EQ(h.sent_bytes(), "");
  h.run_ms(150);
  EXPECT_EQ(h.take_sent(), "\x13S");
  EXPECT_EQ(session_state.carrier_seen, 1);

  // Within the grace: session_state.carrier_seen stays set, the pair is not sent again.
  h.set_carrier(false);
  h.run_ms(500);
  h.set_carrier(true);
  h.run_ms(2000);
  EXPECT_EQ(h.take_sent(), "");

  // A real loss, then a new call: the pair goes out again.
  h.set_carrier(false);
  ASSERT_TRUE(h.run_until([] { return session_state.carrier_seen == 0; }, 3000));
  h.set_carrier(true);
  h.run_ms(700);
  EXPECT_EQ(h.take_sent(), "\x13S");
}

TEST(CarrierWatch, IdleLoopSleepsUntilSomethingHappens) {
  Harness h;
  settle(h);
  // Ten idle seconds cost a handful of turns, not thousands.
  int pumps = 0;
  h.run_until(
      [&] {
        ++pumps;
        return false;
      },
      10000);
  EXPECT_LT(pumps, 50);
}

}  // namespace
