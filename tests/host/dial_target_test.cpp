// What the modem dials for a dial string: the tone/pulse modifier is not
// part of a host name, and a host name is not cut by it.
#include "host/modem/dial_target.h"

#include <gtest/gtest.h>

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
