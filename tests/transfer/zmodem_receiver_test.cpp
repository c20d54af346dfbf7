// The ZMODEM receiver on a scripted sender: a command is never run and is
// answered with status 0; a free-space question gets "unlimited".
#include "transfer/zmodem/zmodem_receiver.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "config/config_block.h"
#include "pc/cp437.h"
#include "screen/screen_fixture.h"
#include "sound/music.h"
#include "transfer/batch/batch_progress.h"
#include "transfer/batch/batch_protocols.h"
#include "transfer/batch/batch_receive.h"
#include "zmodem_test_link.h"

namespace {

using zoka_test::StringLink;
using zoka_test::WatchingLink;

std::string hex_header(int type, uint32_t position) {
  StringLink out;
  zm::Session s;
  s.link = &out;
  zm::send_hex_position(s, type, position);
  return out.sent;
}

// A scripted sender: headers and subpackets as a ZMODEM sender writes
// them, CRC-32, then what the receiver answered.
class ZmodemReceiverScript : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    sound_effects_active = 0;
    s.link = &sender;
    s.tx_crc_kind = zm::kCrc32;
  }
  void send_header(int type) {
    const uint8_t zeros[4] = {0, 0, 0, 0};
    zm::send_binary_header(s, type, zeros);
  }
  void send_subpacket(const char* data, size_t length) {
    zm::send_data(s, reinterpret_cast<const uint8_t*>(data), length, zm::kZcrcw);
  }
  // ZFILE with its information (name, NUL, fields), then the data header.
  template <size_t N>
  void send_file_start(const char (&info)[N]) {
    send_header(zm::kZfile);
    send_subpacket(info, N);
    send_header(zm::kZdata);
  }
  // Ends the script with ZFIN and "OO" and runs the receiver on it.
  bool receive(StringLink& line) {
    zm::send_hex_position(s, zm::kZfin, 0);
    ZmodemReceiver r;
    r.s.link = &line;
    line.feed(sender.sent + "OO");
    return zmodem_receive_files(r);
  }
  StringLink sender;
  zm::Session s;
};

TEST_F(ZmodemReceiverScript, CommandIsRefusedWithStatusZero) {
  zm::send_hex_position(s, zm::kZfreecnt, 0);
  send_header(zm::kZcommand);
  const char command[] = "touch /tmp/zoka-never-run";
  send_subpacket(command, sizeof command);
  StringLink line;
  EXPECT_TRUE(receive(line));
  EXPECT_NE(line.sent.find(hex_header(zm::kZack, 0xFFFFFFFFu)), std::string::npos);
  EXPECT_NE(line.sent.find(hex_header(zm::kZcompl, 0)), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("/tmp/zoka-never-run"));
}

// A download folder that is not there yet is made for the first file; one
// that cannot be made (its parent is missing) skips the file with a
// message on the window, not in silence.
TEST_F(ZmodemReceiverScript, MissingDownloadFolderIsMadeOrTheFileSkippedWithAMessage) {
  const std::string base =
      std::filesystem::temp_directory_path().string() + "/zoka-dl-" + std::to_string(::getpid());
  struct Case {
    std::string folder;
    bool made;
  } cases[] = {{base + "/", true}, {base + "-no-parent/dl/", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    ASSERT_LT(c.folder.size(), sizeof config.download_dir);
    std::strcpy(config.download_dir, c.folder.c_str());
    sender.sent.clear();
    send_file_start(
        "kept.txt\0"
        "5 0 644");
    zm::send_data(s, reinterpret_cast<const uint8_t*>("hello"), 5, zm::kZcrce);
    const uint8_t at_five[4] = {5, 0, 0, 0};
    zm::send_binary_header(s, zm::kZeof, at_five);
    WatchingLink line;
    receive(line);
    if (c.made) {
      std::ifstream kept(c.folder + "kept.txt", std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "hello");
    } else {
      EXPECT_NE(line.sent.find(hex_header(zm::kZskip, 0)), std::string::npos);
      EXPECT_TRUE(line.showed(" Impossible d'ouvrir ça...!!! "_cp437));
      EXPECT_FALSE(std::filesystem::exists(c.folder));
    }
  }
  std::filesystem::remove_all(base);
}

}  // namespace

// The end of the batch says it ended well only when it did: a receive cut
// off mid-file keeps the failure on the message line.
TEST_F(ZmodemReceiverScript, OnlyACompleteBatchEndsWithTermine) {
  const std::string base =
      std::filesystem::temp_directory_path().string() + "/zoka-end-" + std::to_string(::getpid());
  std::filesystem::create_directory(base);
  std::strcpy(config.download_dir, (base + "/").c_str());
  for (const bool complete : {true, false}) {
    SCOPED_TRACE(complete);
    sender.sent.clear();
    send_file_start(
        "end.txt\0"
        "10 0 644");
    zm::send_data(s, reinterpret_cast<const uint8_t*>("hello"), 5, zm::kZcrcg);
    if (complete) {
      zm::send_data(s, reinterpret_cast<const uint8_t*>("world"), 5, zm::kZcrce);
      const uint8_t at_ten[4] = {10, 0, 0, 0};
      zm::send_binary_header(s, zm::kZeof, at_ten);
      zm::send_hex_position(s, zm::kZfin, 0);
    }
    WatchingLink line;
    line.feed(sender.sent + (complete ? "OO" : ""));
    EXPECT_EQ(batch_receive_files(kBatchZmodem, line), complete);
    line.send(nullptr, 0);  // notes the last message
    const std::string last = line.messages.back();
    EXPECT_EQ(last.rfind("Transfert Z-Modem Terminé ."_cp437, 0) == 0, complete) << last;
    std::filesystem::remove(base + "/end.txt");
  }
  std::filesystem::remove_all(base);
}

namespace {

// A download folder of its own, with a folder beside it for what links
// there point to.
class ZmodemReceiverFolder : public ZmodemReceiverScript {
 protected:
  void SetUp() override {
    ZmodemReceiverScript::SetUp();
    char pattern[] = "/tmp/zoka-zfolder-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base = pattern;
    std::filesystem::create_directory(base + "/dl");
    std::filesystem::create_directory(base + "/out");
    const std::string dl = base + "/dl/";
    ASSERT_LT(dl.size(), sizeof config.download_dir);
    std::strcpy(config.download_dir, dl.c_str());
  }
  void TearDown() override {
    std::filesystem::remove_all(base);
    ZmodemReceiverScript::TearDown();
  }
  // One file as a sender offers it: ZFILE with `info`, the data in
  // subpackets of 1 KB, ZEOF at its end.
  void offer(const std::string& info, const std::string& data) {
    send_header(zm::kZfile);
    send_subpacket(info.data(), info.size());
    send_header(zm::kZdata);
    for (size_t at = 0; at < data.size(); at += 1024) {
      const size_t n = std::min<size_t>(1024, data.size() - at);
      zm::send_data(s, reinterpret_cast<const uint8_t*>(data.data() + at), n,
                    at + n >= data.size() ? zm::kZcrce : zm::kZcrcg);
    }
    uint8_t end[4];
    zm::store_position(static_cast<uint32_t>(data.size()), end);
    zm::send_binary_header(s, zm::kZeof, end);
  }
  std::string read(const std::string& relative) const {
    std::ifstream in(base + "/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool exists(const std::string& relative) const {
    return std::filesystem::exists(std::filesystem::symlink_status(base + "/" + relative));
  }
  std::string base;
};

// A sender that stays silent after its ZNAK until the receiver asks for
// a position again, then sends the rest of the file from there.
class AnswerAfterZnak : public StringLink {
 public:
  std::string rest;
  std::string asked;  // the header that brings `rest`
  int waited_before_asking = -1;
  void send(const uint8_t* bytes, size_t count) override {
    StringLink::send(bytes, count);
    if (waited_before_asking >= 0 || sent.find(asked) == std::string::npos) return;
    waited_before_asking = waited_tenths;
    input_.clear();
    feed(rest);
  }
};

// A ZNAK (the sender could not read our last header) is a bare header:
// the receive asks for its position again at once, without waiting for
// a subpacket that never comes.
TEST_F(ZmodemReceiverFolder, AZnakIsAnsweredAtOnce) {
  send_header(zm::kZfile);
  const char info[] =
      "n.txt\0"
      "10 0 644";
  send_subpacket(info, sizeof info);
  send_header(zm::kZdata);
  zm::send_data(s, reinterpret_cast<const uint8_t*>("hello"), 5, zm::kZcrce);
  zm::send_hex_position(s, zm::kZnak, 0);
  AnswerAfterZnak line;
  line.feed(sender.sent);
  line.silence(600);  // the sender's own wait for an answer
  sender.sent.clear();
  const uint8_t at_five[4] = {5, 0, 0, 0}, at_ten[4] = {10, 0, 0, 0};
  zm::send_binary_header(s, zm::kZdata, at_five);
  zm::send_data(s, reinterpret_cast<const uint8_t*>("world"), 5, zm::kZcrce);
  zm::send_binary_header(s, zm::kZeof, at_ten);
  zm::send_hex_position(s, zm::kZfin, 0);
  line.rest = sender.sent + "OO";
  // The position asked for again after the ZNAK (the first ZRPOS asked for 0).
  line.asked = hex_header(zm::kZrpos, 5);
  ZmodemReceiver r;
  r.s.link = &line;
  EXPECT_TRUE(zmodem_receive_files(r));
  EXPECT_EQ(line.waited_before_asking, 0);
  EXPECT_EQ(read("dl/n.txt"), "helloworld");
}

// What the folder holds stays as it is: a file of the user's, a link to a
// file outside or to nowhere, a link at a partial name. Names that all
// fold to SANSNOM do not replace each other. Each file comes in whole
// under the first free numbered name.
TEST_F(ZmodemReceiverFolder, NothingThereIsReplacedOrWrittenThrough) {
  std::ofstream(base + "/dl/DATA.BIN") << "user's";
  std::ofstream(base + "/out/target.txt") << "outside";
  std::filesystem::create_symlink(base + "/out/target.txt", base + "/dl/x.bin");
  std::filesystem::create_symlink(base + "/out/made-outside", base + "/dl/gone.bin");
  std::filesystem::create_symlink(base + "/out/target.txt", base + "/dl/.y.bin.part");
  struct Case {
    std::string sent;
    const char* data;
    const char* lands_as;
  } cases[] = {
      {"data.bin", "d", "data.bi1"}, {"x.bin", "x", "x.bi1"},      {"gone.bin", "g", "gone.bi1"},
      {"y.bin", "y", "y.bi1"},       {".", "1", "SANSNOM"},        {"", "2", "SANSNOM.000"},
      {"..", "3", "SANSNOM.001"},    {"dir/", "4", "SANSNOM.002"},
  };
  for (const Case& c : cases) offer(c.sent + '\0' + "1 0 644" + '\0', c.data);
  StringLink line;
  EXPECT_TRUE(receive(line));
  for (const Case& c : cases) EXPECT_EQ(read(std::string("dl/") + c.lands_as), c.data) << c.sent;
  EXPECT_EQ(read("dl/DATA.BIN"), "user's");
  EXPECT_EQ(read("out/target.txt"), "outside");
  EXPECT_FALSE(exists("out/made-outside"));
  EXPECT_TRUE(std::filesystem::is_symlink(base + "/dl/x.bin"));
  EXPECT_TRUE(std::filesystem::is_symlink(base + "/dl/.y.bin.part"));
  for (const auto& entry : std::filesystem::directory_iterator(base + "/dl")) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == ".y.bin.part" || !name.ends_with(".part")) << name;
  }
}

// A disk that fills (here the file-size limit: the write itself fails as
// on a full disk) ends the receive at once as a failure, and the file is
// left only as a partial file.
TEST_F(ZmodemReceiverFolder, AFullDiskEndsTheReceive) {
  const std::string data(1000000, 'z');
  offer(std::string("big.bin") + '\0' + "1000000 0 644" + '\0', data);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 20000;
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  WatchingLink line;
  const bool ok = receive(line);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(ok);
  line.send(nullptr, 0);  // notes the last message
  EXPECT_TRUE(line.showed("Erreur d'écriture disque"_cp437));
  // Past the limit by at most the write buffer and a subpacket.
  EXPECT_LT(batch_progress.position,
            static_cast<int32_t>(small.rlim_cur + sizeof(BatchFile::buffer) + zm::kMaxSubpacket));
  EXPECT_FALSE(exists("dl/big.bin"));
  EXPECT_TRUE(exists("dl/.big.bin.part"));
}

}  // namespace
