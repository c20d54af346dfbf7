// XMODEM and its 1 KB form against lrzsz's sx and rx over a socketpair,
// both ways, for sizes around the block lengths.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "pc/dos_files.h"
#include "transfer/peer_fixture.h"
#include "transfer/services.h"
#include "transfer/xmodem/xmodem.h"

namespace {

// Runs each transfer against a real lrzsz process and compares the file that arrives with the one
// sent. A table built from both directions, both block lengths and a list of sizes feeds one
// parameterized test, which starts the peer, runs our side on an open handle, waits for the peer
// to exit and then checks the copy. XMODEM carries no file length, so the copy may be longer than
// the source by its padding.
enum class Way { ours_receive, ours_send };

struct XmodemCase {
  Way way;
  int block;
  size_t size;
};

// gtest wants unique names of letters, digits and underscores; the underscore keeps block and size
// from running together.
std::string case_name(const testing::TestParamInfo<XmodemCase>& info) {
  return std::string(info.param.way == Way::ours_receive ? "Receive" : "Send") +
         std::to_string(info.param.block) + "_" + std::to_string(info.param.size);
}

// The data, then only padding, to a whole number of 128-byte blocks.
void expect_padded_copy(const std::string& got, const std::string& sent) {
  // Must stop here if the copy is short: the unsigned subtraction below would wrap.
  ASSERT_GE(got.size(), sent.size());
  EXPECT_EQ(got.size() % 128, 0u);
  // The worst case is one byte in a 1 KB block, which leaves 1023 bytes of padding.
  EXPECT_LT(got.size() - sent.size(), 1024u);
  EXPECT_TRUE(got.compare(0, sent.size(), sent) == 0) << "data differs";
  EXPECT_EQ(got.find_first_not_of('\x1a', sent.size()), std::string::npos) << "padding";
}

class XmodemLrzsz : public PeerTest, public testing::WithParamInterface<XmodemCase> {};

TEST_P(XmodemLrzsz, FileArrivesWhole) {
  const XmodemCase& c = GetParam();
  const std::string data = write_random("source.bin", c.size, static_cast<unsigned>(c.size));
  if (c.way == Way::ours_receive) {
    start_peer(c.block == kYmodemBlock ? "sx -k source.bin 2>/dev/null"
                                       : "sx source.bin 2>/dev/null");
    const int handle = pc::dos_open(path("got.bin").c_str(),
                                    pc::kDosReadWrite | pc::kDosCreate | pc::kDosTruncate);
    ASSERT_NE(handle, pc::kDosNoHandle);
    EXPECT_EQ(xmodem_receive(c.block, handle), 1);
    pc::dos_close(handle);
    EXPECT_EQ(wait_peer_exit(), 0);
    expect_padded_copy(read_file("got.bin"), data);
  } else {
    // One command serves both block lengths, as each block's first byte tells the receiver its
    // size.
    start_peer("rx -c got.bin 2>/dev/null");
    const int handle = pc::dos_open(path("source.bin").c_str(), pc::kDosRead);
    ASSERT_NE(handle, pc::kDosNoHandle);
    EXPECT_EQ(xmodem_send(c.block, handle), 1);
    pc::dos_close(handle);
    // rx writes the file, so it has to be finished before the copy is read.
    EXPECT_EQ(wait_peer_exit(), 0);
    expect_padded_copy(read_file("got.bin"), data);
  }
}

// The last size takes 3072 blocks of 1 KB or 24576 of 128 bytes, so the one-byte block number
// wraps many times.
constexpr size_t kSizes[] = {0, 1, 127, 128, 1023, 1024, 1025, 3 * 1024 * 1024};

std::vector<XmodemCase> all_cases() {
  std::vector<XmodemCase> cases;
  for (Way way : {Way::ours_receive, Way::ours_send})
    for (int block : {kXmodemBlock, kYmodemBlock})
      for (size_t size : kSizes) cases.push_back({way, block, size});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sizes, XmodemLrzsz, testing::ValuesIn(all_cases()), case_name);

}  // namespace
