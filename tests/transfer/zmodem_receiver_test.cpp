// The ZMODEM receiver on a scripted sender: a command is never run and is
// answered with status 0; a free-space question gets "unlimited".
#include "transfer/zmodem_receiver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "screen/screen_fixture.h"
#include "sound/music.h"
#include "zmodem_test_link.h"

namespace {

using zoka_test::StringLink;

std::string hex_header(int type, uint32_t position) {
  StringLink out;
  zm::Session s;
  s.link = &out;
  zm::send_hex_position(s, type, position);
  return out.sent;
}

using ZmodemReceiverScript = ScreenTest;

TEST_F(ZmodemReceiverScript, CommandIsRefusedWithStatusZero) {
  sound_effects_active = 0;
  StringLink sender;
  zm::Session s;
  s.link = &sender;
  s.tx_crc_kind = zm::kCrc32;
  zm::send_hex_position(s, zm::kZfreecnt, 0);
  const uint8_t zeros[4] = {0, 0, 0, 0};
  zm::send_binary_header(s, zm::kZcommand, zeros);
  const char command[] = "touch /tmp/zoka-never-run";
  zm::send_data(s, reinterpret_cast<const uint8_t*>(command), sizeof command, zm::kZcrcw);
  zm::send_hex_position(s, zm::kZfin, 0);

  ZmodemReceiver r;
  StringLink line;
  r.s.link = &line;
  line.feed(sender.sent + "OO");
  EXPECT_TRUE(zmodem_receive_files(r));
  EXPECT_NE(line.sent.find(hex_header(zm::kZack, 0xFFFFFFFFu)), std::string::npos);
  EXPECT_NE(line.sent.find(hex_header(zm::kZcompl, 0)), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("/tmp/zoka-never-run"));
}

}  // namespace
