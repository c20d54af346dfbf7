// JMODEM: the block format and its check, and a transfer
// between two copies of the program (this test program started again as
// the sender) over a clean line and a line that damages blocks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "batch_peer_fixture.h"
#include "host/clock.h"
#include "host/line/stream_line.h"
#include "pc/dos_files.h"
#include "pc/video.h"
#include "transfer/batch/batch_protocols.h"
#include "transfer/jmodem/jmodem_block.h"
#include "transfer/services.h"

namespace {

TEST(JmodemBlock, CheckRotatesByTheCountLeft) {
  // Three bytes: S = rotl(1, 3) = 8; + 2 = 10, rotl 2 = 40; + 3 = 43, rotl 1 = 86.
  const uint8_t bytes[] = {1, 2, 3};
  EXPECT_EQ(jmodem_check(bytes, 3), 86);
  uint8_t block[64];
  const uint8_t data[] = {'a', 'b', 'c'};
  const size_t length = jmodem_build_block(block, kJmodemRaw, 7, data, sizeof data);
  EXPECT_EQ(length, 9u);
  EXPECT_EQ(block[0], 9);
  EXPECT_TRUE(jmodem_block_good(block, length, 7));
  EXPECT_FALSE(jmodem_block_good(block, length, 8));  // a repeated or skipped number
  block[5] ^= 1;
  EXPECT_FALSE(jmodem_block_good(block, length, 7));
}

// The line of the copy started as the sender: the socket on descriptor 3.
class InheritedLine final : public host::StreamLine {
 public:
  InheritedLine(host::EventLoop& loop, int fd) : StreamLine(loop, "inherited") {
    stream().open(fd);
  }
  pc::ModemInputs modem_inputs() override { return {stream_carrier(), true, true, false}; }
};

TEST(JmodemPeer, DISABLED_SendsTheFileNamedInItsEnvironment) {
  const char* path = std::getenv("ZOKA_JMODEM_SEND");
  if (!path) GTEST_SKIP();
  host::RealClock clock;
  host::EventLoop loop{clock};
  host::PcHost pc_host{loop};
  pc::set_host(&pc_host);
  InheritedLine line(loop, 3);
  pc::bios_set_video_mode(3);
  screen_state = ScreenState{};
  screen_state.video_memory = pc::video_segment(0xB800);
  config = default_config();
  sound_effects_active = 0;
  pc::uart(1).attach(&line);
  line_settings = LineSettings{1, 57600, 0, 8, 1, 1, 0};
  ASSERT_TRUE(port_open(1, 57600, 0, 8, 1, 4096, 10240));
  const int handle = pc::dos_open(path, pc::kDosRead);
  ASSERT_NE(handle, pc::kDosNoHandle);
  std::snprintf(transfer_file_name, sizeof transfer_file_name, "%s", path);
  jmodem_send(handle);
  pc::dos_close(handle);
  const uint64_t until = pc::now_us() + 2'000'000;
  while (pc::now_us() < until && (port_tx_pending(1) || line.stream().write_room() < 16384))
    pc::wait_for_event(pc::now_us() + 10'000);
  port_close(1);
  pc::uart(1).attach(nullptr);
  pc::set_host(nullptr);
}

class JmodemBetweenTwoCopies : public BatchPeerTest {
 protected:
  void transfer(const std::string& data, FaultPlan faults) {
    write_file(src("sent.bin"), data);
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    start_peer("env ZOKA_JMODEM_SEND='" + src("sent.bin") + "' '" + std::string(self) +
                   "' --gtest_also_run_disabled_tests"
                   " --gtest_filter=JmodemPeer.DISABLED_SendsTheFileNamedInItsEnvironment"
                   " 3<&0 </dev/null >/dev/null",
               faults);
    std::snprintf(transfer_file_name, sizeof transfer_file_name, "%s", dl("got.bin").c_str());
    const int handle =
        pc::dos_open(transfer_file_name, pc::kDosReadWrite | pc::kDosCreate | pc::kDosTruncate);
    ASSERT_NE(handle, pc::kDosNoHandle);
    jmodem_receive(handle);
    pc::dos_close(handle);
    EXPECT_EQ(wait_peer_exit(), 0);
  }
};

TEST_F(JmodemBetweenTwoCopies, FilesEndingOnABlockBoundaryEndCleanly) {
  // 512 + 1024 + 1536 + 2048 + 2560 bytes: the sixth read finds nothing.
  for (const std::string& data : {random_bytes(7680, 4), std::string()}) {
    transfer(data, {});
    EXPECT_TRUE(std::filesystem::exists(dl("got.bin"))) << data.size();
    EXPECT_TRUE(read_file(dl("got.bin")) == data) << data.size();
  }
}

TEST_F(JmodemBetweenTwoCopies, DamagedBlocksAreSentAgain) {
  std::string data = random_bytes(40000, 5) + std::string(20000, ' ') + random_bytes(4096, 6);
  FaultPlan faults;
  faults.period = 5000;
  faults.to_peer = false;
  transfer(data, faults);
  EXPECT_GT(relay->damaged, 5u);
  EXPECT_TRUE(read_file(dl("got.bin")) == data);
}

}  // namespace
