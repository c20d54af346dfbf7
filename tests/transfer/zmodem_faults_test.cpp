// ZMODEM and YMODEM batch against lrzsz over a line that flips or drops
// one byte in 10 KB, in either direction: both protocols find every such
// fault by their CRC or their framing and send the piece again, so every
// file ends identical and both ends say the transfer succeeded. A ZMODEM
// sender killed midway and started again resumes to the same file.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "batch_peer_fixture.h"
#include "transfer/batch/batch_protocols.h"
#include "transfer/batch/batch_receive.h"
#include "transfer/batch/batch_send.h"
#include "transfer/zmodem/zmodem_port_link.h"

namespace {

struct FaultCase {
  const char* name;
  bool drop;
  bool from_peer;
  bool to_peer;
};

constexpr FaultCase kFaultCases[] = {
    {"flip from peer", false, true, false}, {"drop from peer", true, true, false},
    {"flip to peer", false, false, true},   {"drop to peer", true, false, true},
    {"flip both ways", false, true, true},
};

FaultPlan plan_of(const FaultCase& c) {
  FaultPlan plan;
  plan.period = 10240;
  plan.skip = 2000;  // the handshake goes through
  plan.drop = c.drop;
  plan.from_peer = c.from_peer;
  plan.to_peer = c.to_peer;
  return plan;
}

using ZmodemOnDamagedLine = BatchPeerTest;

TEST_F(ZmodemOnDamagedLine, ReceiveFromSz) {
  const std::string data = random_bytes(400000, 11);
  write_file(src("data.bin"), data);
  for (const FaultCase& c : kFaultCases) {
    std::filesystem::remove(dl("data.bin"));
    start_peer("sz data.bin", plan_of(c));
    ZmPortLink link(kLinePort);
    EXPECT_TRUE(batch_receive_files(kBatchZmodem, link)) << c.name;
    EXPECT_EQ(wait_peer_exit(), 0) << c.name;
    if (c.from_peer) {
      EXPECT_GT(relay->damaged, 0u) << c.name;
    }
    EXPECT_TRUE(read_file(dl("data.bin")) == data) << c.name;
  }
}

TEST_F(ZmodemOnDamagedLine, SendToRz) {
  // rz drains the line after each error until it is quiet: fewer bytes
  // keep the test short.
  const std::string data = random_bytes(200000, 12);
  const std::string path = dir + "/data.bin";
  write_file(path, data);
  for (const FaultCase& c : kFaultCases) {
    std::filesystem::remove(src("data.bin"));
    start_peer("rz", plan_of(c));
    ZmPortLink link(kLinePort);
    EXPECT_TRUE(batch_send_files(kBatchZmodem, {path}, link)) << c.name;
    EXPECT_EQ(wait_peer_exit(), 0) << c.name;
    if (c.to_peer) {
      EXPECT_GT(relay->damaged, 0u) << c.name;
    }
    EXPECT_TRUE(read_file(src("data.bin")) == data) << c.name;
  }
}

// 14 flips per MiB at random places both ways (ZOKA_FAULT_SEEDS seeds, 2
// by default), a megabyte from sz and one to rz: ZMODEM finds each by its
// CRCs and every transfer completes.
TEST_F(ZmodemOnDamagedLine, SeededFlipsAt14PerMiBAllComplete) {
  const char* wanted = std::getenv("ZOKA_FAULT_SEEDS");
  const unsigned seeds = wanted ? static_cast<unsigned>(std::atoi(wanted)) : 2;
  const std::string data = random_bytes(1 << 20, 13);
  const std::string path = dir + "/out.bin";
  write_file(src("data.bin"), data);
  write_file(path, data);
  int received = 0, sent = 0;
  for (unsigned seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE(seed);
    FaultPlan plan;
    plan.period = (1 << 20) / 14;
    plan.skip = 2000;
    plan.seed = seed;
    std::filesystem::remove(dl("data.bin"));
    start_peer("sz data.bin", plan);
    ZmPortLink in(kLinePort);
    const bool got = batch_receive_files(kBatchZmodem, in);
    EXPECT_EQ(wait_peer_exit(), 0);
    received += got && read_file(dl("data.bin")) == data;
    std::filesystem::remove(src("out.bin"));
    start_peer("rz", plan);
    ZmPortLink out(kLinePort);
    const bool put = batch_send_files(kBatchZmodem, {path}, out);
    EXPECT_EQ(wait_peer_exit(), 0);
    sent += put && read_file(src("out.bin")) == data;
  }
  std::printf("14 flips per MiB: sz -> zoka %d of %u complete, zoka -> rz %d of %u\n", received,
              seeds, sent, seeds);
  EXPECT_EQ(received, static_cast<int>(seeds));
  EXPECT_EQ(sent, static_cast<int>(seeds));
}

TEST_F(ZmodemOnDamagedLine, SenderKilledMidwayResumes) {
  config.zmodem_resume = 1;
  const std::string data = random_bytes(8 << 20, 13);
  write_file(src("big.bin"), data);
  start_peer("sz big.bin");
  // Killed once a quarter of the file has arrived, whatever the speed of
  // the build.
  relay->after_read = [this](size_t from_peer) {
    if (from_peer >= (2u << 20) && peer->running()) kill(-peer->pid(), SIGKILL);
  };
  ZmPortLink link(kLinePort);
  EXPECT_FALSE(batch_receive_files(kBatchZmodem, link));
  wait_peer_exit();
  // Cut short, the file is only a partial file.
  EXPECT_FALSE(std::filesystem::exists(dl("big.bin")));
  const auto kept = std::filesystem::file_size(dl(".big.bin.part"));
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, data.size());
  start_peer("sz -r big.bin");
  size_t resent = 0;
  relay->after_read = [&resent](size_t from_peer) { resent = from_peer; };
  EXPECT_TRUE(batch_receive_files(kBatchZmodem, link));
  EXPECT_EQ(wait_peer_exit(), 0);
  EXPECT_TRUE(read_file(dl("big.bin")) == data);
  EXPECT_FALSE(std::filesystem::exists(dl(".big.bin.part")));
  EXPECT_LT(resent, data.size() - kept / 2) << "the part kept was sent again";
}

// YMODEM answers are single bytes: only the data direction gets damaged
// in a file of this size, so the cases are the ones that touch it.
using YmodemBatchOnDamagedLine = BatchPeerTest;

TEST_F(YmodemBatchOnDamagedLine, ReceiveFromSb) {
  const std::string data = random_bytes(60000, 14);
  write_file(src("data.bin"), data);
  for (const FaultCase& c : kFaultCases) {
    if (!c.from_peer) continue;
    std::filesystem::remove(dl("data.bin"));
    start_peer("sb data.bin", plan_of(c));
    ZmPortLink link(kLinePort);
    EXPECT_TRUE(batch_receive_files(kBatchYmodem, link)) << c.name;
    EXPECT_EQ(wait_peer_exit(), 0) << c.name;
    EXPECT_GT(relay->damaged, 0u) << c.name;
    EXPECT_TRUE(read_file(dl("data.bin")) == data) << c.name;
  }
}

TEST_F(YmodemBatchOnDamagedLine, SendToRb) {
  const std::string data = random_bytes(60000, 15);
  const std::string path = dir + "/data.bin";
  write_file(path, data);
  for (const FaultCase& c : kFaultCases) {
    if (!c.to_peer) continue;
    std::filesystem::remove(src("data.bin"));
    start_peer("rb", plan_of(c));
    ZmPortLink link(kLinePort);
    EXPECT_TRUE(batch_send_files(kBatchYmodem, {path}, link)) << c.name;
    EXPECT_EQ(wait_peer_exit(), 0) << c.name;
    EXPECT_GT(relay->damaged, 0u) << c.name;
    EXPECT_TRUE(read_file(src("data.bin")) == data) << c.name;
  }
}

}  // namespace
