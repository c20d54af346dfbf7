// lrzsz's sz sending to the receive that the ZMODEM detector starts.
#include <gtest/gtest.h>

#include <vector>

#include "batch_peer_fixture.h"
#include "pc/cp437.h"
#include "screen/key_script.h"
#include "transfer/batch/batch_protocols.h"
#include "transfer/batch/batch_receive.h"
#include "transfer/zmodem/zmodem_port_link.h"

namespace {

class ZmodemFromSz : public BatchPeerTest {
 protected:
  // Sends every file with `options`; each one must land unchanged.
  void send_and_compare(const std::string& options,
                        const std::vector<std::pair<std::string, std::string>>& files) {
    std::string names;
    for (const auto& [name, bytes] : files) {
      write_file(src(name), bytes);
      names += " '" + name + "'";
    }
    start_peer("sz " + options + names);
    EXPECT_EQ(run_terminal_until_peer_ends(), 0) << options;
    for (const auto& [name, bytes] : files) {
      EXPECT_TRUE(std::filesystem::exists(dl(name))) << name;
      EXPECT_TRUE(read_file(dl(name)) == bytes) << options << " " << name;
    }
  }
};

TEST_F(ZmodemFromSz, SeveralFilesIncludingEmptyOneAndSpacesInName) {
  send_and_compare("", {{"random.bin", random_bytes(300000, 1)},
                        {"empty.txt", ""},
                        {"a b.txt", std::string(5000, '\r') + "@\r\x18\x11"}});
}

TEST_F(ZmodemFromSz, OptionsOfTheSender) {
  const std::string data = random_bytes(200000, 2);
  for (const char* options : {"-e", "-8", "-w 16384"}) {
    std::filesystem::remove_all(dir + "/dl");
    std::filesystem::create_directory(dir + "/dl");
    send_and_compare(options, {{"data.bin", data}});
  }
}

// With the resume option, a kept part (the partial file of a cut receive)
// that is the sender's is continued; one that differs, or a longer file,
// starts over: every file ends equal, under its name.
TEST_F(ZmodemFromSz, ResumeKeepsOnlyAPartThatMatches) {
  config.zmodem_resume = 1;
  const std::string data = random_bytes(150000, 3);
  std::string changed = data.substr(0, 60000);
  changed[1234] ^= 0x20;
  struct Case {
    std::string kept;
    bool resumed;
  };
  const Case cases[] = {
      {data.substr(0, 60000), true},
      {changed, false},
      {data + "stale tail", false},
  };
  for (const Case& c : cases) {
    write_file(src("data.bin"), data);
    std::filesystem::remove(dl("data.bin"));
    write_file(dl(".data.bin.part"), c.kept);
    start_peer("sz -r data.bin");
    batch_receive(kBatchZmodem);
    EXPECT_EQ(wait_peer_exit(), 0);
    EXPECT_TRUE(read_file(dl("data.bin")) == data) << c.kept.size();
    EXPECT_FALSE(std::filesystem::exists(dl(".data.bin.part")));
    EXPECT_EQ(row_text(16, 27, 22) == "Reprise à 60000 Octets"_cp437, c.resumed) << row_text(16);
  }
}

// A file of the user's under the name is never a part to resume, nor
// replaced: the sender's file comes in under the numbered name, from sz
// with resume on and from sb (YMODEM batch) alike.
TEST_F(ZmodemFromSz, AFileAlreadyThereSurvivesAResume) {
  config.zmodem_resume = 1;
  const std::string data = random_bytes(20000, 4);
  write_file(src("data.bin"), data);
  struct Case {
    const char* command;
    int mode;
  } cases[] = {{"sz -r data.bin", kBatchZmodem}, {"sb data.bin", kBatchYmodem}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::filesystem::remove(dl("data.bi1"));
    write_file(dl("DATA.BIN"), "user's file.");
    start_peer(c.command);
    batch_receive(c.mode);
    EXPECT_EQ(wait_peer_exit(), 0);
    EXPECT_EQ(read_file(dl("DATA.BIN")), "user's file.");
    EXPECT_TRUE(read_file(dl("data.bi1")) == data);
  }
}

// A whole copy of the sender's file already there (same length, same
// CRC-32) is skipped with resume on: no numbered duplicate is made.
TEST_F(ZmodemFromSz, AWholeCopyAlreadyThereIsSkippedOnResume) {
  config.zmodem_resume = 1;
  const std::string data = random_bytes(20000, 5);
  write_file(src("data.bin"), data);
  write_file(dl("data.bin"), data);
  start_peer("sz -r data.bin");
  batch_receive(kBatchZmodem);
  wait_peer_exit();
  EXPECT_TRUE(read_file(dl("data.bin")) == data);
  EXPECT_FALSE(std::filesystem::exists(dl("data.bi1")));
  EXPECT_FALSE(std::filesystem::exists(dl(".data.bin.part")));
}

// Esc at the keyboard ends the session with the cancel sequence, which
// the sender obeys.
TEST_F(ZmodemFromSz, EscapeCancelsAndTheSenderStops) {
  write_file(src("big.bin"), random_bytes(4 << 20, 9));
  start_peer("sz big.bin");
  press(27);
  ZmPortLink link(kLinePort);
  EXPECT_FALSE(batch_receive_files(kBatchZmodem, link));
  EXPECT_NE(wait_peer_exit(), 0);
  EXPECT_LT(std::filesystem::exists(dl("big.bin")) ? std::filesystem::file_size(dl("big.bin")) : 0,
            4u << 20);
}

}  // namespace
