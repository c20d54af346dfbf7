// The dated greeting: which dates draw the box, and what lands in video
// memory.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/start_screen.h"
#include "pc/cp437.h"

namespace {

pc::DosDate date(uint16_t year, uint8_t month, uint8_t day) {
  return {year, month, day, 0};
}

TEST(Greeting, DatesPickTheirLinesFirstRuleFirst) {
  struct Case {
    pc::DosDate when;
    const char* line1;
  };
  const Case cases[] = {
      {date(1989, 4, 1), "Cher ami,vu la date système"_cp437},  // the past wins over 1 April
      {date(1995, 4, 1), "Premier Avril !!!"},
      {date(2024, 12, 25), "25 Décembre..."_cp437},
      {date(2024, 1, 1), "Bonne  Année !"_cp437},
      {date(2024, 5, 1), "1er Mai, Fête du Travail !"_cp437},
      {date(2024, 7, 14), "14 Juillet... La prise de"},
      {date(2024, 11, 21), "Le 21 Novembre !          "},
      {date(2024, 8, 15), "Comment ? Vous êtes encore"_cp437},
  };
  for (const auto& c : cases) {
    auto lines = greeting_for_date(c.when);
    ASSERT_NE(lines.line1, nullptr);
    EXPECT_STREQ(lines.line1, c.line1);
    EXPECT_NE(lines.line2, nullptr);
  }
  for (auto ordinary : {date(2024, 3, 3), date(2024, 4, 2), date(1990, 1, 2), date(2024, 12, 24)})
    EXPECT_EQ(greeting_for_date(ordinary).line1, nullptr);
}

TEST(Greeting, LinesFitInsideTheBox) {
  for (uint8_t month = 1; month <= 12; ++month)
    for (uint8_t day = 1; day <= 31; ++day)
      for (uint16_t year : {1985, 2024}) {
        auto lines = greeting_for_date(date(year, month, day));
        if (!lines.line1) continue;
        // Text from column 50, one NUL cell after it, the frame at 78.
        EXPECT_LE(std::strlen(lines.line1), 27u);
        EXPECT_LE(std::strlen(lines.line2), 27u);
      }
}

}  // namespace
