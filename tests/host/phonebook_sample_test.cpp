// The phonebook sample of docs/: every number in it reaches something the
// modem can dial.
#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/line/call_target.h"
#include "host/modem/dial_outcome.h"
#include "host/modem/phonebook.h"

namespace host {
namespace {

TEST(PhonebookSample, EveryNumberReachesAHostOrALine) {
  const std::string book = read_phonebook(ZOKA_SOURCE_DIR "/docs/phonebook.sample");
  ASSERT_FALSE(book.empty());
  RealClock clock;
  EventLoop loop{clock};
  int lines = 0;
  for (const char* number : {"3614", "3613", "2323", "2222", "2324"}) {
    const DialOutcome outcome = dial_outcome(number, book, 2);
    EXPECT_FALSE(outcome.result) << number << ": " << outcome.reason;
    if (outcome.line.empty()) {
      EXPECT_TRUE(outcome.address) << number;
      continue;
    }
    ++lines;
    std::string error;
    EXPECT_NE(make_call_line(loop, outcome.line, false, &error), nullptr)
        << number << ": " << error;
  }
  EXPECT_EQ(lines, 2);
}

}  // namespace
}  // namespace host
