// Status reports: the device status and the BBS screen-size probe.
#include "ansi_fixture.h"

namespace {

TEST_F(AnsiTest, DeviceStatusAnswersOkAtTheCommandStringPace) {
  const uint64_t before = host.now_us();
  receive("\x1b[5n");
  EXPECT_EQ(sent(), "\x1b[0n\r");
  EXPECT_GE(host.now_us() - before, 40000u);  // 10 ms a byte
  receive("\x1b[3n");                         // other reports are not answered
  EXPECT_EQ(sent(), "");
}

TEST_F(AnsiTest, BBSDetectionSequenceRestoresTheCursor) {
  // What BBS software sends to measure the screen: save, go far, ask, back.
  cursor_to(3, 4);
  receive("\x1b[s\x1b[255B\x1b[255C\x1b[6n\x1b[u");
  const std::string reply = sent();
  ASSERT_EQ(reply.rfind("\x1b[", 0), 0u);
  EXPECT_EQ(reply.back(), 'R');
  EXPECT_EQ(cursor(), std::make_pair(3, 4));
}

}  // namespace
