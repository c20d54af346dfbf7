// The ZMODEM window on a slow paced line (simulated clock): a 1 KB
// subpacket takes over four seconds at 2400 bauds, and the window still
// moves at least twice a second, receiving and sending; the speed it shows
// never exceeds what the line carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "line_fixture.h"
#include "transfer/batch/batch_progress.h"
#include "transfer/batch/batch_protocols.h"
#include "transfer/batch/batch_receive.h"
#include "transfer/batch/batch_send.h"
#include "transfer/batch/batch_sender.h"
#include "transfer/menus/status_window.h"
#include "transfer/zmodem/zmodem_port_link.h"
#include "zmodem_test_link.h"

namespace {

constexpr size_t kFileSize = 6 * 1024;
constexpr uint64_t kCps = 240;

std::string file_data() {
  std::string data;
  for (size_t i = 0; i < kFileSize; ++i) data += static_cast<char>(i * 13 + 1);
  return data;
}

// Frames as a remote ZMODEM peer sends them, CRC-32 binary headers.
struct Remote {
  zoka_test::StringLink out;
  zm::Session s;
  Remote() {
    s.link = &out;
    s.tx_crc_kind = zm::kCrc32;
  }
  std::string take() {
    std::string bytes = out.sent;
    out.sent.clear();
    return bytes;
  }
};

class ZmodemProgress : public ScriptedLineTest {
 protected:
  void SetUp() override {
    ScriptedLineTest::SetUp();
    line_settings.speed = 2400;
    std::snprintf(config.download_dir, sizeof config.download_dir, "%s/", dir.c_str());
    watched_fields = [this] {
      const std::string speed = row_text(kBatchSpeedRow, kBatchCol, 10);
      fastest_shown = std::max(fastest_shown, std::atol(speed.c_str()));
      return row_text(kBatchSizeRow, kBatchCol, 10) + row_text(kBatchRemainingRow, kBatchCol, 10) +
             speed;
    };
    saved_block_length = zmodem_block_length;
  }
  void TearDown() override {
    zmodem_block_length = saved_block_length;
    ScriptedLineTest::TearDown();
  }
  size_t saved_block_length = 0;
  long fastest_shown = 0;  // characters a second
};

TEST_F(ZmodemProgress, WindowMovesAtLeastTwiceASecondOnASlowLine) {
  const std::string data = file_data();
  batch_window.open(TransferDirection::receive);
  Remote r;
  const uint8_t zeros[4] = {0, 0, 0, 0};
  zm::send_binary_header(r.s, zm::kZfile, zeros);
  const char info[] =
      "got.bin\0"
      "6144 0 644";
  zm::send_data(r.s, reinterpret_cast<const uint8_t*>(info), sizeof info, zm::kZcrcw);
  zm::send_binary_position(r.s, zm::kZdata, 0);
  for (size_t at = 0; at < kFileSize; at += 1024)
    zm::send_data(r.s, reinterpret_cast<const uint8_t*>(data.data()) + at, 1024,
                  at + 1024 < kFileSize ? zm::kZcrcg : zm::kZcrce);
  zm::send_binary_position(r.s, zm::kZeof, kFileSize);
  zm::send_hex_position(r.s, zm::kZfin, 0);
  pace(kCps);
  remote(r.take());
  // "OO" once our ZFIN has gone: the closing drops what came before it.
  line.on_write = [&] {
    if (line.sent().find("**\x18"
                         "B08") != std::string::npos &&
        remote_.back() != 'O')
      remote("OO");
  };
  {
    ZmPortLink link(kLinePort);
    EXPECT_TRUE(batch_receive_files(kBatchZmodem, link));
  }
  EXPECT_TRUE(read_file("got.bin") == data);
  EXPECT_LE(still_us_, 500'000u) << "receiving";
  EXPECT_LE(fastest_shown, static_cast<long>(kCps)) << "receiving";
  EXPECT_GT(fastest_shown, 0) << "receiving";
  EXPECT_EQ(text_at(kBatchCol, kBatchRemainingRow, 8), "0") << "all of it came";
  EXPECT_GT(pc::now_us(), kFileSize * uint64_t{1'000'000} / kCps) << "at the line's pace";

  // Sending: the remote answers each header of ours once it has come.
  sent();
  still_us_ = 0;
  fields_.clear();
  fastest_shown = 0;
  write_file("out.bin", data);
  batch_window.open(TransferDirection::send);
  zmodem_block_length = 128;
  size_t scanned = 0;
  bool data_seen = false;
  line.on_write = [&] {
    const std::string& out = line.sent();
    struct Answer {
      const char* seen;
      int type;
    };
    // Full duplex, overlapped I/O, CRC-32, no variable-length headers.
    static const Answer kAnswers[] = {{"*\x18"
                                       "C\x04",
                                       zm::kZrpos},
                                      {"*\x18"
                                       "C\x0b",
                                       zm::kZrinit},
                                      {"**\x18"
                                       "B08",
                                       zm::kZfin}};
    for (const Answer& a : kAnswers) {
      // A header counts once: where it ends past what was looked at.
      const size_t back = std::strlen(a.seen) - 1;
      const size_t at = out.find(a.seen, scanned > back ? scanned - back : 0);
      if (at == std::string::npos) continue;
      uint8_t header[4] = {0, 0, 0, 0};
      if (a.type == zm::kZrinit) header[zm::kZf0] = 0x23;
      zm::send_hex_header(r.s, a.type, header);
      remote(r.take());
    }
    // The handshake's turn-arounds move nothing: watch from the data on.
    if (!data_seen && out.find("*\x18"
                               "C\x0a") != std::string::npos) {
      data_seen = true;
      still_us_ = 0;
      fields_.clear();
    }
    scanned = out.size();
  };
  uint8_t zrinit[4] = {0, 0, 0, 0};
  zrinit[zm::kZf0] = 0x23;
  zm::send_hex_header(r.s, zm::kZrinit, zrinit);
  remote(r.take());
  const uint64_t start = pc::now_us();
  {
    ZmPortLink link(kLinePort);
    EXPECT_TRUE(batch_send_files(kBatchZmodem, {path("out.bin")}, link));
  }
  line.on_write = nullptr;
  EXPECT_EQ(zmodem_block_length, 1024u);
  EXPECT_LE(still_us_, 500'000u) << "sending";
  EXPECT_LE(fastest_shown, static_cast<long>(kCps)) << "sending";
  EXPECT_EQ(text_at(kBatchCol, kBatchRemainingRow, 8), "0") << "all of it left";
  EXPECT_GT(pc::now_us() - start, kFileSize * uint64_t{1'000'000} / kCps) << "at the line's pace";
}

}  // namespace
