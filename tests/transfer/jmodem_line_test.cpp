// JMODEM against a peer the test plays on the simulated clock: answers
// that stay in step with the copies of a block whatever the line did to
// them, and a sender that waits for its answer once its block has left.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "transfer/batch/batch_protocols.h"
#include "transfer/jmodem_wire.h"
#include "transfer/line_fixture.h"

namespace {

constexpr char kAck = 0x06, kNak = 0x15;

std::string pattern(size_t size, char seed) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(seed + i * 7 + i / 251);
  return text;
}

class JmodemLineTest : public ScriptedLineTest {
 protected:
  void SetUp() override {
    ScriptedLineTest::SetUp();
    line_settings.speed = 57600;
  }
  // What the receive answered, in order.
  std::string answers;
};

// The sender, played: it answers the receive's synchronisation, then
// sends its blocks, each again on a NAK; the line may lose answers, and
// the first copy of a block may come damaged.
class PlayedSender {
 public:
  PlayedSender(zoka_test::SimHost& host, AnsweringLine& line, std::string& answers)
      : host_(host), line_(line), answers_(answers) {}

  std::vector<std::string> blocks;
  std::set<size_t> lost_answers;  // by their place among the answers
  size_t damaged_block = SIZE_MAX;
  std::function<std::string(std::string)> damage;

  void start() {
    line_.on_write = [this] {
      for (const char c : line_.take_sent()) answer(c);
    };
    // Past the receive's first flush.
    host_.at(pc::now_us() + 100'000, [this] { line_.inject(std::string(1, kAck)); });
    host_.at(pc::now_us() + 1'100'000, [this] { send_current(); });
  }

 private:
  void send_current() {
    if (current_ >= blocks.size()) return;
    std::string copy = blocks[current_];
    if (current_ == damaged_block && !damaged_once_) {
      damaged_once_ = true;
      copy = damage(copy);
    }
    line_.inject(copy);
  }
  void answer(char c) {
    answers_ += c;
    const size_t place = answers_.size() - 1;
    // Lost: the receive's own NAK, when it gives up waiting, comes
    // before the sender's wait for its answer ends.
    if (lost_answers.count(place)) return;
    if (current_ >= blocks.size()) return;  // the last block's second ACK
    if (c == kAck) ++current_;
    if (c == kAck || c == kNak) send_current();
  }

  zoka_test::SimHost& host_;
  AnsweringLine& line_;
  std::string& answers_;
  size_t current_ = 0;
  bool damaged_once_ = false;
};

// An ACK lost on the way: the sender sends the block again, which is
// acknowledged again and not written twice.
TEST_F(JmodemLineTest, ABlockSentAgainForALostAckIsAcknowledgedNotWrittenTwice) {
  const std::string a = pattern(512, 'a'), b = pattern(1024, 'b'), c = pattern(300, 'c');
  PlayedSender sender(host, line, answers);
  sender.blocks = {jmodem_wire_block(1, a, false), jmodem_wire_block(2, b, false),
                   jmodem_wire_block(3, c, true)};
  sender.lost_answers = {0};
  sender.start();
  const int handle = open_file("got", pc::kDosReadWrite | pc::kDosCreate | pc::kDosTruncate);
  EXPECT_TRUE(jmodem_receive(handle));
  pc::dos_close(handle);
  // The lost ACK; the NAK of a receive tired of waiting; the copy's ACK.
  EXPECT_EQ(answers, std::string(1, kAck) + kNak + std::string(4, kAck));
  EXPECT_TRUE(read_file("got") == a + b + c);
}

// Whatever the line did to a copy, the receive answers it once, after
// the rest of it has passed: its answers stay in step with the copies,
// and the copy sent again is taken.
TEST_F(JmodemLineTest, ADamagedCopyIsRefusedOnceAfterItsRest) {
  const std::string a = pattern(2000, 'a'), b = pattern(700, 'b');
  struct Case {
    const char* name;
    std::function<std::string(std::string)> damage;
  } cases[] = {
      {"length word lowered",
       [](std::string s) {
         s[0] = static_cast<char>(s[0] - 100);
         return s;
       }},
      {"length word raised",
       [](std::string s) {
         s[0] = static_cast<char>(s[0] + 100);
         return s;
       }},
      {"a byte dropped", [](std::string s) { return s.erase(900, 1); }},
      {"a bit flipped",
       [](std::string s) {
         s[900] ^= 0x10;
         return s;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers.clear();
    PlayedSender sender(host, line, answers);
    sender.blocks = {jmodem_wire_block(1, a, false), jmodem_wire_block(2, b, true)};
    sender.damaged_block = 0;
    sender.damage = c.damage;
    sender.start();
    const int handle = open_file("got", pc::kDosReadWrite | pc::kDosCreate | pc::kDosTruncate);
    EXPECT_TRUE(jmodem_receive(handle));
    pc::dos_close(handle);
    line.on_write = nullptr;
    EXPECT_EQ(answers, std::string(1, kNak) + std::string(3, kAck));
    EXPECT_TRUE(read_file("got") == a + b);
  }
}

// At 2400 bauds a 1 KB block takes over 4 s to leave: the sender waits
// for its answer from then on, and sends each block once.
TEST_F(JmodemLineTest, TheSenderWaitsForItsAnswerOnceTheBlockHasLeft) {
  const std::string data = pattern(7000, 's');
  write_file("src", data);
  line_settings.speed = 2400;
  pace(240);
  // The receiver's synchronisation asks with a NAK.
  host.at(pc::now_us() + 500'000, [this] { remote(std::string(1, kNak)); });
  std::string wire;
  size_t at = 1;  // past the synchronisation's ACK
  std::vector<size_t> lengths;
  line.on_write = [&] {
    wire += line.take_sent();
    // Each whole block is acknowledged once it has arrived.
    while (wire.size() >= at + 2) {
      const size_t length = static_cast<uint8_t>(wire[at]) | static_cast<uint8_t>(wire[at + 1])
                                                                 << 8;
      if (wire.size() < at + length) break;
      lengths.push_back(length);
      at += length;
      remote(std::string(1, kAck));
    }
  };
  const int handle = open_file("src", pc::kDosRead);
  jmodem_send(handle);
  pc::dos_close(handle);
  line.on_write = nullptr;
  // 512, 1024, 1536, 2048, then the last 1880 bytes: each once.
  EXPECT_EQ(lengths, (std::vector<size_t>{518, 1030, 1542, 2054, 1886}));
  EXPECT_EQ(wire.size(), at);
  EXPECT_EQ(text_at(22, 22, 22), "Transfert Réussi !"_cp437);
}

}  // namespace
