// The sample directory reaches somewhere through the built-in modem: after
// the default dial prefix, each number is a host and port the modem dials.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/config_block.h"
#include "host/modem/dial_outcome.h"

TEST(SampleSettings, EveryDirectoryNumberIsAPlaceTheModemCanDial) {
  const ConfigBlock b = default_config();
  ASSERT_EQ(std::strncmp(b.dial_prefix, "ATD", 3), 0);
  const std::string modifier = b.dial_prefix + 3;  // "T"
  int dialable = 0;
  for (const DirectoryEntry& entry : b.directory) {
    if (entry.number[0] == 0) continue;
    const auto target = host::dial_target(modifier + entry.number, "");
    ASSERT_TRUE(target) << entry.number;
    EXPECT_FALSE(target->host.empty()) << entry.number;
    ++dialable;
  }
  EXPECT_GE(dialable, 4);
}
