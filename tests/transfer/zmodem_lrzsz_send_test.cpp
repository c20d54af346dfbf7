// Our batch send into lrzsz's rz (ZMODEM) and rb (YMODEM batch), Esc
// cancelling it, and sb into our YMODEM batch receive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batch_peer_fixture.h"
#include "screen/key_script.h"
#include "transfer/batch/batch_protocols.h"
#include "transfer/batch/batch_send.h"
#include "transfer/zmodem/zmodem_port_link.h"

namespace {

// Sends one fixed set of files to an lrzsz receiver and compares what lands. The sources sit in
// "out", apart from "src" where the peer writes, so a received file cannot be mistaken for its own
// source. The set covers an empty file, a name with a space, bytes that need escaping, and a
// length of exactly two 1024-byte blocks.
class BatchSendToLrzsz : public BatchPeerTest {
 protected:
  void SetUp() override {
    BatchPeerTest::SetUp();
    std::filesystem::create_directory(dir + "/out");
    files = {{"random.bin", random_bytes(200000, 7)},
             {"empty.txt", ""},
             {"a b.txt", std::string(3000, '\r') + "@\r\x18\x11\x13 end"},
             {"k1024.bin", random_bytes(2048, 8)}};
    for (const auto& [name, bytes] : files) {
      write_file(out(name), bytes);
      paths.push_back(out(name));
    }
  }
  std::string out(const std::string& name) const { return dir + "/out/" + name; }

  void send_with(int choice, const std::string& peer_command) {
    start_peer(peer_command);
    ZmPortLink link(kLinePort);
    EXPECT_TRUE(batch_send_files(choice, paths, link)) << peer_command;
    EXPECT_EQ(wait_peer_exit(), 0) << peer_command;
    for (const auto& [name, bytes] : files) {
      // Checked apart from the content, because an empty file and one that never came could
      // compare alike.
      EXPECT_TRUE(std::filesystem::exists(src(name))) << peer_command << " " << name;
      EXPECT_TRUE(read_file(src(name)) == bytes) << peer_command << " " << name;
    }
  }

  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> paths;
};

TEST_F(BatchSendToLrzsz, ZmodemIntoRz) {
  send_with(kBatchZmodem, "rz");
}

TEST_F(BatchSendToLrzsz, ZmodemIntoRzEscapingControls) {
  // With -e, rz asks the sender to escape all control characters, so the same files travel in a
  // longer form.
  send_with(kBatchZmodem, "rz -e");
}

// Nothing could be opened: the receiver is told with an echo command,
// which rz does not run, and the session still ends.
TEST_F(BatchSendToLrzsz, NothingOpenedOffersTheEchoCommand) {
  start_peer("rz");
  ZmPortLink link(kLinePort);
  // Neither result is checked: what counts is that both ends return and that nothing was created
  // on the peer's side.
  batch_send_files(kBatchZmodem, {dir + "/out/missing.bin"}, link);
  wait_peer_exit();
  EXPECT_TRUE(std::filesystem::is_empty(dir + "/src"));
}

// Esc while sending: the cancel sequence goes out and rz gives up.
TEST_F(BatchSendToLrzsz, EscapeCancelsAndTheReceiverStops) {
  const std::string big = dir + "/out/big.bin";
  write_file(big, random_bytes(4 << 20, 10));
  start_peer("rz");
  // The key is waiting before the send begins, so the cancel does not depend on timing.
  press(27);
  ZmPortLink link(kLinePort);
  EXPECT_FALSE(batch_send_files(kBatchZmodem, {big}, link));
  EXPECT_NE(wait_peer_exit(), 0);
  // rz may keep a partial file or none; either passes as long as it is shorter than the 4 MiB
  // sent.
  EXPECT_LT(
      std::filesystem::exists(src("big.bin")) ? std::filesystem::file_size(src("big.bin")) : 0,
      4u << 20);
}

TEST_F(BatchSendToLrzsz, YmodemBatchIntoRb) {
  send_with(kBatchYmodem, "rb");
}

TEST_F(BatchSendToLrzsz, YmodemBatchFromSb) {
  std::string names;
  for (const auto& [name, bytes] : files) {
    write_file(src(name), bytes);
    // Quoted for the shell, since one name has a space.
    names += " '" + name + "'";
  }
  start_peer("sb" + names);
  batch_receive(kBatchYmodem);
  EXPECT_EQ(wait_peer_exit(), 0);
  for (const auto& [name, bytes] : files) {
    EXPECT_TRUE(std::filesystem::exists(dl(name))) << name;
    EXPECT_TRUE(read_file(dl(name)) == bytes) << name;
  }
}

TEST(BatchSendList, WildcardsPlainNamesAndTheFiftyFileLimit) {
  // mkdtemp writes the real name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/zoka-list-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  // Creates f100.dat to f150.dat, one more than the limit.
  for (int i = 0; i < 51; ++i) std::ofstream(dir + "/f" + std::to_string(100 + i) + ".dat");
  std::ofstream(dir + "/plain.txt");
  std::vector<std::string> paths;
  // The first pattern matches nothing and is passed over, plain.txt comes next, and f10?.dat adds
  // f100 to f109: 1 + 10 = 11, in the order of the list.
  EXPECT_EQ(list_send_files(
                (dir + "/nothing*.zz " + dir + "/plain.txt " + dir + "/f10?.dat").c_str(), paths),
            ListResult::ok);
  EXPECT_EQ(paths.size(), 11u);
  EXPECT_EQ(paths.front(), dir + "/plain.txt");
  EXPECT_EQ(list_send_files((dir + "/f1??.dat").c_str(), paths), ListResult::too_many);
  // Exactly fifty: the 51 .dat files less one.
  std::filesystem::remove(dir + "/f150.dat");
  EXPECT_EQ(list_send_files((dir + "/*.dat").c_str(), paths), ListResult::ok);
  // The vector still served the earlier calls; exactly 50 shows that each call starts the list
  // afresh.
  EXPECT_EQ(paths.size(), 50u);
  // When no pattern at all finds a file, the result is none and not ok with an empty list.
  EXPECT_EQ(list_send_files((dir + "/*.zz").c_str(), paths), ListResult::none);
  std::filesystem::remove_all(dir);
}

}  // namespace
