// XMODEM's handshakes, retries, time-outs and messages against a scripted
// remote on the simulated clock.
#include "transfer/xmodem/xmodem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pc/cp437.h"
#include "transfer/crc16.h"
#include "transfer/line_fixture.h"
#include "transfer/services.h"

namespace {

constexpr char kSoh = 1, kEot = 4, kAck = 6, kNak = 0x15, kCan = 0x18;
// A sender's end: its EOT, and the EOT it sends again for the NAK a
// receive answers a lone EOT with.
const std::string kEnd = {kEot, kEot};

// The block number is followed by its complement, then the data and either a CRC, high byte first,
// or a one-byte sum. Data must be 128 or 1024 bytes long, as any length but 1024 gets the
// short-block start byte.
std::string block(uint8_t number, const std::string& data, bool crc = true) {
  std::string out;
  out += data.size() == 1024 ? '\x02' : kSoh;
  out += static_cast<char>(number);
  out += static_cast<char>(255 - number);
  out += data;
  if (crc) {
    const uint16_t check = crc16(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    out += static_cast<char>(check >> 8);
    out += static_cast<char>(check);
  } else {
    uint8_t sum = 0;
    // The sum keeps only its low 8 bits: 128 times 'z' (122) is 15616, or 61 times 256, so that
    // block's check byte is 0.
    for (char c : data) sum = static_cast<uint8_t>(sum + c);
    out += static_cast<char>(sum);
  }
  return out;
}

class XmodemTest : public ScriptedLineTest {
 protected:
  int receive(int block_size) {
    const int handle = open_file("got", pc::kDosReadWrite | pc::kDosCreate | pc::kDosTruncate);
    const int result = xmodem_receive(block_size, handle);
    pc::dos_close(handle);
    return result;
  }
  int send(int block_size, const std::string& data) {
    write_file("src", data);
    const int handle = open_file("src", pc::kDosRead);
    const int result = xmodem_send(block_size, handle);
    pc::dos_close(handle);
    return result;
  }
  // Only trailing blanks are dropped, so the expected texts keep their leading spaces.
  std::string message() const { return text_at(22, 21, 22); }
};

TEST_F(XmodemTest, SilentSenderGetsCrcRequestsThenNaksThenCan) {
  struct Case {
    int block_size;
    std::string expected;
    const char* mode;
  } cases[] = {
      // Five "C" attempts, each followed by one more "C" on its time-out;
      // then six NAK attempts in checksum mode.
      {128, std::string(10, 'C') + std::string(12, kNak) + kCan, "CheckSum"},
      // The 1 KB receive keeps CRC and its attempt count: one NAK try.
      {1024, std::string(10, 'C') + std::string(2, kNak) + kCan, "1 Ko"},
  };
  for (const Case& c : cases) {
    // The simulated clock runs on from one case to the next, so each case measures from its own
    // start.
    const uint64_t start = pc::now_us();
    EXPECT_EQ(receive(c.block_size), 0);
    EXPECT_EQ(sent(), c.expected) << c.block_size;
    EXPECT_EQ(message(), " Time out pour moi...");
    EXPECT_EQ(text_at(30, 16, 8), c.mode);
    EXPECT_GT(pc::now_us() - start, 20'000'000u) << "a wait of several periods per attempt";
  }
}

TEST_F(XmodemTest, RepeatedAndBadBlocks) {
  const std::string a(128, 'a'), b(128, 'b');
  std::string bad = block(2, b);
  bad[10] ^= 1;
  line.inject(block(1, a) + block(1, a) + bad + block(2, b) + kEnd);
  EXPECT_EQ(receive(128), 1);
  EXPECT_EQ(sent(), std::string("C") + kAck + kAck + kNak + kAck + kNak + kAck);
  EXPECT_EQ(read_file("got"), a + b);
  EXPECT_EQ(message(), " Réception Terminée"_cp437);
  EXPECT_EQ(text_at(30, 14, 7), "256");
  EXPECT_EQ(text_at(30, 17, 3), "1");
}

// Block 4 whose SOH the line lost starts with its number, 4, which reads
// as EOT: the receive refuses it and does not end the file as if whole.
TEST_F(XmodemTest, ALoneEotFromALostBlockStartDoesNotEndTheFile) {
  std::string script;
  for (uint8_t n = 1; n <= 3; ++n) script += block(n, std::string(128, char('a' + n)));
  script += block(4, std::string(128, 'e')).substr(1);
  line.inject(script);
  EXPECT_EQ(receive(128), 0);
  EXPECT_NE(message(), " Réception Terminée"_cp437);
  EXPECT_EQ(sent().substr(4), std::string(1, kNak)) << "the lone EOT refused";
}

TEST_F(XmodemTest, BlockNumbersWrapAndTheLastRepeatStillCounts) {
  std::string script;
  std::string expected;
  for (int n = 1; n <= 257; ++n)
    script += block(static_cast<uint8_t>(n), std::string(128, char(n)));
  script += block(1, std::string(128, char(1)));  // block 257 again, sent as number 1
  script += kEnd;
  line.inject(script);
  EXPECT_EQ(receive(128), 1);
  EXPECT_EQ(read_file("got").size(), 257u * 128);
  const std::string acks = sent();
  EXPECT_EQ(acks.find(kNak), acks.size() - 2) << "only the lone EOT's";
}

TEST_F(XmodemTest, ChecksumFallbackAndCancelFromTheServer) {
  // A checksum-only sender: silent through the five "C" attempts (about
  // 40 s).
  host.at(45'000'000, [this] { line.inject(block(1, std::string(128, 'z'), false) + kEnd); });
  EXPECT_EQ(receive(128), 1);
  EXPECT_EQ(read_file("got"), std::string(128, 'z'));

  line.inject(std::string(1, kCan));
  EXPECT_EQ(receive(128), 0);
  EXPECT_EQ(message(), "Abandon du Transfert");
}

TEST_F(XmodemTest, SenderStopsAfterItsEleventhRetry) {
  line.inject(std::string("C") + std::string(20, kNak));
  EXPECT_EQ(send(128, std::string(300, 'q')), 0);
  const std::string out = sent();
  // "C" selects CRC, so a block is 3 + 128 + 2 = 133 bytes. Eleven copies of the first block and
  // the closing CAN make 1464 bytes, and the spare NAKs go unused.
  EXPECT_EQ(out.size(), 11u * 133 + 1) << "the first send and ten re-sends";
  EXPECT_EQ(out.back(), kCan);
  EXPECT_EQ(message(), "Trop d'erreurs ! Stop.");
}

// The send is done once the receiver has acknowledged an EOT, sent again
// until it does (ten times at most), never on the EOT alone.
TEST_F(XmodemTest, SenderEndsWellOnlyOnAnAcknowledgedEot) {
  struct Case {
    const char* name;
    std::string answers;  // after "C", one block's ACK
    int result;
    int eots;
    const char* message;
  } cases[] = {
      {"acknowledged", std::string(1, kAck), 1, 1, "  Transfert Terminé."_cp437},
      {"refused once", std::string(1, kNak) + kAck, 1, 2, "  Transfert Terminé."_cp437},
      {"never acknowledged", std::string(3, kNak), 0, 10, "Aucune réponse à l'EOT"_cp437},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line.inject(std::string("C") + kAck + c.answers);
    EXPECT_EQ(send(128, std::string(100, 'e')), c.result);
    const std::string out = sent();
    EXPECT_EQ(static_cast<int>(std::count(out.begin() + 133, out.end(), kEot)), c.eots);
    EXPECT_EQ(message(), c.message);
    port_flush_rx(kLinePort);
  }
}

TEST_F(XmodemTest, SenderPicksChecksumOnNakAndEndsWithEot) {
  const std::string data(1024 + 100, 'k');
  // NAK: checksum even for 1 KB blocks. The 100-byte tail goes in a
  // 128-byte block.
  line.inject(std::string(1, kNak) + kAck + kAck + kAck);
  EXPECT_EQ(send(1024, data), 1);
  const std::string out = sent();
  // With a one-byte sum the blocks are 3 + 1024 + 1 and 3 + 128 + 1 bytes, followed by EOT. The
  // three ACKs in the script answer these three items.
  ASSERT_EQ(out.size(), 1028u + 132u + 1u);
  EXPECT_EQ(out[0], '\x02');
  EXPECT_EQ(out[1028], kSoh);
  EXPECT_EQ(out.substr(1028 + 3 + 100, 28), std::string(28, '\x1a'));
  EXPECT_EQ(out.back(), kEot);
  EXPECT_EQ(message(), "  Transfert Terminé."_cp437);
}

// The 1 KB send goes on in 128-byte blocks once no more than 896 bytes
// are left, as sx -k does: a 129-byte file takes 256 bytes, not 1024.
TEST_F(XmodemTest, OneKSendEndsInShortBlocks) {
  struct Case {
    size_t size;
    std::vector<int> blocks;
  } cases[] = {
      {129, {128, 128}},    {896, {128, 128, 128, 128, 128, 128, 128}},        {897, {1024}},
      {2000, {1024, 1024}}, {1900, {1024, 128, 128, 128, 128, 128, 128, 128}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    line.inject(std::string("C") + std::string(c.blocks.size() + 1, kAck));
    EXPECT_EQ(send(1024, std::string(c.size, 'y')), 1);
    const std::string out = sent();
    std::vector<int> blocks;
    for (size_t at = 0; at < out.size() && out[at] != kEot;) {
      const int size = out[at] == kSoh ? 128 : 1024;
      blocks.push_back(size);
      at += static_cast<size_t>(size) + 5;
    }
    EXPECT_EQ(blocks, c.blocks);
  }
}

TEST_F(XmodemTest, SenderGivesUpOnASilentReceiver) {
  EXPECT_EQ(send(128, "x"), 0);
  // No data leaves before the receiver asks for it, so the CAN is the only byte sent.
  EXPECT_EQ(sent(), std::string(1, kCan));
  EXPECT_EQ(message(), " Time-out de mon côté"_cp437);
}

// At 9600 bauds a 1 KB block takes over a second: the window shows its
// progress as it passes, receiving and sending.
TEST_F(XmodemTest, WindowMovesAtLeastTwiceASecondThroughLongBlocks) {
  std::string data;
  for (int i = 0; i < 30 * 1024; ++i) data += static_cast<char>(i * 7);
  std::string blocks;
  for (int n = 1; n <= 30; ++n)
    blocks += block(static_cast<uint8_t>(n), data.substr((n - 1) * 1024, 1024));
  line_settings.speed = 9600;
  pace(960);
  remote(blocks + kEnd);
  EXPECT_EQ(receive(1024), 1);
  EXPECT_EQ(read_file("got"), data);
  EXPECT_LE(still_us_, 500'000u) << "receiving";

  still_us_ = 0;
  fields_.clear();
  // The remote acknowledges each block once all of it has come.
  size_t scanned = 0;
  line.on_write = [&] {
    const std::string& out = line.sent();
    while (scanned < out.size()) {
      const size_t length = out[scanned] == '\x02' ? 1029 : out[scanned] == kSoh ? 133 : 1;
      if (out.size() - scanned < length) break;
      scanned += length;
      remote(std::string(1, kAck));
    }
  };
  remote("C");
  EXPECT_EQ(send(1024, data), 1);
  line.on_write = nullptr;
  EXPECT_LE(still_us_, 500'000u) << "sending";
  EXPECT_GT(pc::now_us(), 2 * 30 * 1029 * uint64_t{1'000'000} / 960) << "both at the line's pace";
}

}  // namespace
