// What the modem dials for a dial string: the tone/pulse modifier is not
// part of a host name, and a host name is not cut by it; the outcomes a
// phonebook entry asks for.

#include <gtest/gtest.h>

#include <optional>

#include "host/modem/dial_outcome.h"

namespace {

TEST(DialString, ModifierGoesHostNameStays) {
  const struct {
    const char* dial;
    const char* cleaned;
  } cases[] = {
      {"Ttelehack.com", "telehack.com"}, {"T telehack.com", "telehack.com"},
      {"telehack.com", "telehack.com"},  {"pine.example.org", "pine.example.org"},
      {"P127.0.0.1:23", "127.0.0.1:23"}, {"t3615", "3615"},
      {" T 36 15 ;", "36 15"},           {"TELEHACK.COM", "ELEHACK.COM"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::clean_dial_string(c.dial), c.cleaned) << c.dial;
}

}  // namespace

namespace {

// Result words listed in front of a phonebook host answer the successive
// dials of that number; the last item repeats.
TEST(DialOutcome, PhonebookWordsAnswerSuccessiveDials) {
  const char* book =
      "555 busy,BUSY,127.0.0.1:2323\n"
      "556 no-dialtone\n"
      "557 voice,no-answer,error,no-carrier\n"
      "559 busy,not a host\n";
  using host::HayesResult;
  const struct {
    const char* dial;
    unsigned attempt;
    std::optional<HayesResult> result;
    const char* host;  // when connecting
    bool reason = false;
  } cases[] = {
      {"T555", 0, HayesResult::kBusy, nullptr},
      {"T555", 1, HayesResult::kBusy, nullptr},
      {"T555", 2, std::nullopt, "127.0.0.1"},
      {"T555", 9, std::nullopt, "127.0.0.1"},
      {"T556", 4, HayesResult::kNoDialtone, nullptr},
      {"T557", 0, HayesResult::kVoice, nullptr},
      {"T557", 1, HayesResult::kNoAnswer, nullptr},
      {"T557", 2, HayesResult::kError, nullptr},
      {"T557", 3, HayesResult::kNoCarrier, nullptr},
      {"T559", 1, HayesResult::kNoCarrier, nullptr, true},
      {"T999", 0, HayesResult::kNoCarrier, nullptr, true},  // not in the book
      {"T", 0, HayesResult::kNoCarrier, nullptr, true},
      {"Tbbs.example.org:2323", 0, std::nullopt, "bbs.example.org"},
  };
  for (const auto& c : cases) {
    const auto outcome = host::dial_outcome(c.dial, book, c.attempt);
    EXPECT_EQ(outcome.result, c.result) << c.dial << " #" << c.attempt;
    if (c.host) {
      ASSERT_TRUE(outcome.address) << c.dial;
      EXPECT_EQ(outcome.address->host, c.host);
    }
    EXPECT_EQ(!outcome.reason.empty(), c.reason) << c.dial << " #" << c.attempt;
  }
  // A comma inside what follows the words is the host's own.
  EXPECT_EQ(host::named_result("ws://example.org/a"), std::nullopt);
}

}  // namespace
