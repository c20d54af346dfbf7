// The ZMODEM batch send on a scripted receiver: the block length the line
// speed and the receiver's buffer give, ZSINIT until acknowledged (and our
// receiver taking it), a receiver that asks for the start after a resume
// offer, the cells of the batch window, progress on a paced line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "batch_peer_fixture.h"
#include "pc/cp437.h"
#include "screen/screen.h"
#include "transfer/batch/batch_protocols.h"
#include "transfer/batch/batch_send.h"
#include "transfer/batch/batch_sender.h"
#include "transfer/menus/status_window.h"
#include "transfer/zmodem/zmodem_receiver.h"
#include "zmodem_test_link.h"

namespace {

using zoka_test::StringLink;
using zoka_test::WatchingLink;

// A receiver's hex header, in the variable-length form once it offered it.
std::string header(int type, uint32_t position, bool variable = true, uint8_t zf0 = 0,
                   uint8_t zf1 = 0) {
  StringLink out;
  zm::Session s;
  s.link = &out;
  s.var_headers = variable;
  uint8_t bytes[4];
  zm::store_position(position, bytes);
  if (type == zm::kZrinit) {
    bytes[zm::kZf0] = zf0;
    bytes[zm::kZf1] = zf1;
  }
  zm::send_hex_header(s, type, bytes);
  return out.sent;
}

std::string zrinit(uint16_t buffer, bool variable) {
  // Full duplex, overlapped I/O, CRC-32; the buffer length in ZP0/ZP1.
  std::string h = header(zm::kZrinit, buffer, false, 0x23, variable ? zm::kCanVhdr : 0);
  return h;
}

// What a sender put on the line, read back: the file as the ZDATA frames
// carry it, and the length of each data subpacket.
struct Decoded {
  std::string file;
  std::vector<size_t> lengths;
  std::vector<int> ends;  // of those subpackets
  std::vector<uint32_t> zdata_at;
  std::vector<int> types;
  std::string file_info;  // the last ZFILE subpacket
};

Decoded decode(const std::string& wire) {
  StringLink in;
  in.feed(wire);
  zm::Session s;
  s.link = &in;
  s.rx_timeout_tenths = 1;
  Decoded d;
  for (;;) {
    const int type = zm::receive_header(s);
    if (type == zm::kTimeout) break;
    d.types.push_back(type);
    if (type != zm::kZdata && type != zm::kZfile && type != zm::kZsinit) continue;
    size_t at = s.rx_position;
    if (type == zm::kZdata) d.zdata_at.push_back(s.rx_position);
    for (;;) {
      uint8_t buffer[zm::kMaxSubpacket];
      size_t length = 0;
      const int end = zm::receive_data(s, buffer, sizeof buffer, length);
      if (end < 0) break;
      if (type == zm::kZfile) d.file_info.assign(reinterpret_cast<char*>(buffer), length);
      if (type == zm::kZdata && length > 0) {
        if (d.file.size() < at + length) d.file.resize(at + length);
        d.file.replace(at, length, reinterpret_cast<char*>(buffer), length);
        d.lengths.push_back(length);
        d.ends.push_back(end);
        at += length;
      }
      if (end == zm::kGotCrce || end == zm::kGotCrcw) break;
    }
  }
  return d;
}

class ZmodemSendScript : public BatchPeerTest {
 protected:
  void SetUp() override {
    BatchPeerTest::SetUp();
    saved_block_length = zmodem_block_length;
    zmodem_block_length = 128;
    path = dir + "/data.bin";
  }
  void TearDown() override {
    zmodem_block_length = saved_block_length;
    BatchPeerTest::TearDown();
  }

  bool send(const std::string& data) {
    write_file(path, data);
    return batch_send_files(kBatchZmodem, {path}, link);
  }

  size_t saved_block_length = 0;
  std::string path;
  WatchingLink link;
};

// Below 2400 bauds a 128-byte block grows with the speed; from 2400 it is
// 1024; a receiver's buffer length caps it (every subpacket then waits).
TEST_F(ZmodemSendScript, BlockLengthFollowsLineSpeedAndReceiverBuffer) {
  struct Case {
    uint32_t speed;
    uint16_t buffer;
    size_t block;
  };
  const Case cases[] = {
      {300, 0, 128}, {600, 0, 256}, {1200, 0, 512}, {2400, 0, 1024}, {57600, 256, 256}};
  const std::string data = random_bytes(3000, 21);
  for (const Case& c : cases) {
    zmodem_block_length = 128;
    link = WatchingLink{};
    link.speed_bauds = c.speed;
    link.feed(zrinit(c.buffer, false) + header(zm::kZrpos, 0, false));
    for (size_t acked = c.block; c.buffer && acked < data.size(); acked += c.block)
      link.feed(header(zm::kZack, static_cast<uint32_t>(acked), false));
    link.silence(5);
    link.feed(zrinit(c.buffer, false) + header(zm::kZfin, 0, false));
    ASSERT_TRUE(send(data)) << c.speed;
    const Decoded d = decode(link.sent);
    EXPECT_TRUE(d.file == data) << c.speed;
    ASSERT_FALSE(d.lengths.empty());
    for (size_t i = 0; i + 1 < d.lengths.size(); ++i) EXPECT_EQ(d.lengths[i], c.block) << c.speed;
    EXPECT_EQ(d.lengths.back(), data.size() % c.block) << c.speed;
  }
}

// XON without an XOFF before it (lrzsz ends its hex headers with one) is
// no line disturbance: the data keep streaming without waits.
TEST_F(ZmodemSendScript, XonFromTheReceiverKeepsTheDataStreaming) {
  const std::string data = random_bytes(6000, 23);
  link.speed_bauds = 57600;
  link.feed(zrinit(0, false) + header(zm::kZrpos, 0, false) + std::string(5, '\x11'));
  link.silence(5);
  link.feed(zrinit(0, false) + header(zm::kZfin, 0, false));
  ASSERT_TRUE(send(data));
  const Decoded d = decode(link.sent);
  EXPECT_TRUE(d.file == data);
  ASSERT_EQ(d.ends.size(), 6u);
  for (size_t i = 0; i + 1 < d.ends.size(); ++i) EXPECT_EQ(d.ends[i], zm::kGotCrcg) << i;
  EXPECT_EQ(d.ends.back(), zm::kGotCrce);
}

// Escape-all-controls already on and a receiver that does not escape:
// ZSINIT with ESCCTL goes again until a ZACK. Our receiver, given that
// ZSINIT, turns escaping on and acknowledges with position 1.
TEST_F(ZmodemSendScript, ZsinitUntilAcknowledgedAndOurReceiverTakesIt) {
  BatchSender b;
  b.s.link = &link;
  b.s.escape_controls = true;
  link.speed_bauds = 57600;
  link.feed(zrinit(0, false) + header(zm::kZnak, 0, false) + header(zm::kZack, 1, false));
  ASSERT_TRUE(zmodem_sender_handshake(b));
  uint8_t escctl[4] = {0, 0, 0, 0};
  escctl[zm::kZf0] = zm::kEscCtl;
  StringLink expected_link;
  zm::Session expected;
  expected.link = &expected_link;
  zm::send_hex_header(expected, zm::kZsinit, escctl);
  const std::string zsinit = expected_link.sent;
  const size_t first = link.sent.find(zsinit);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(link.sent.find(zsinit, first + 1), std::string::npos);

  ZmodemReceiver r;
  StringLink line;
  r.s.link = &line;
  line.feed(link.sent.substr(first, link.sent.find(zsinit, first + 1) - first) +
            header(zm::kZfin, 0, false) + "OO");
  EXPECT_TRUE(zmodem_receive_files(r));
  EXPECT_TRUE(r.s.escape_controls);
  EXPECT_NE(line.sent.find(header(zm::kZack, 1, false)), std::string::npos);
}

// Resume offered at 3000, then the receiver asks for 0: the whole file
// goes, the note of the resume goes away and the message says why. The
// window's cells show the file, the CRC kind and the variable headers.
TEST_F(ZmodemSendScript, ReceiverAskingForTheStartGetsTheWholeFile) {
  batch_window.open(TransferDirection::send);
  const std::string data = random_bytes(5000, 22);
  link.speed_bauds = 57600;
  link.feed(zrinit(0, true) + header(zm::kZrpos, 3000) + header(zm::kZrpos, 0) +
            header(zm::kZack, 1024));
  link.silence(5);
  link.feed(header(zm::kZrinit, 0) + header(zm::kZfin, 0));
  ASSERT_TRUE(send(data));
  const Decoded d = decode(link.sent);
  EXPECT_TRUE(d.file == data);
  ASSERT_GE(d.zdata_at.size(), 2u);
  EXPECT_EQ(d.zdata_at[0], 3000u);
  EXPECT_EQ(d.zdata_at[1], 0u);
  EXPECT_TRUE(link.showed("Le Récepteur demande du début."_cp437));
  EXPECT_EQ(row_text(16, 27, 29), std::string(29, ' '));
  EXPECT_EQ(row_text(10, 36, 8), "data.bin");
  EXPECT_EQ(row_text(11, 36, 5), "5000 ");
  EXPECT_EQ(row_text(12, 36, 2), "0 ");
  // The two cells share column 40: the mark's '+' joins the CRC kind.
  EXPECT_EQ(row_text(21, 35, 13), "▌VHDR+CRC-32▐"_cp437);
}

// A receiver that answers every ZNAK with another header the data phase
// has no use for (here ZNAK itself) makes no progress: the sender gives
// up after a bounded run of them instead of answering for as long as the
// receiver keeps talking.
TEST_F(ZmodemSendScript, EndlessUnexpectedHeadersEndTheSend) {
  const std::string data = random_bytes(3000, 25);
  link.speed_bauds = 57600;
  std::string endless;
  for (int i = 0; i < 1000; ++i) endless += header(zm::kZnak, 0, false);
  link.feed(zrinit(0, false) + header(zm::kZrpos, 0, false) + endless);
  EXPECT_FALSE(send(data));
  const std::string znak = header(zm::kZnak, 0, false);
  size_t answered = 0;
  for (size_t at = link.sent.find(znak); at != std::string::npos; at = link.sent.find(znak, at + 1))
    ++answered;
  EXPECT_GE(answered, 1u);
  EXPECT_LE(answered, 20u);
}

// The mode in the file header follows the file: 444 for one its owner may
// not write, 644 otherwise, in the ZFILE subpacket and in YMODEM block 0.
TEST_F(ZmodemSendScript, ReadOnlyFilesGoOutAsMode444) {
  struct Case {
    std::filesystem::perms perms;
    const char* mode;
  } cases[] = {{std::filesystem::perms(0644), " 644"}, {std::filesystem::perms(0444), " 444"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    write_file(path, "hello");
    std::filesystem::permissions(path, c.perms);
    link = WatchingLink{};
    link.speed_bauds = 57600;
    link.feed(zrinit(0, false) + header(zm::kZskip, 0, false) + zrinit(0, false) +
              header(zm::kZfin, 0, false));
    EXPECT_TRUE(batch_send_files(kBatchZmodem, {path}, link));
    const std::string info = decode(link.sent).file_info;
    const size_t tail = info.find('\0') + 1;
    ASSERT_GT(tail, 0u);
    EXPECT_EQ(info.substr(0, tail), std::string("data.bin", 9));
    EXPECT_TRUE(info.substr(tail).starts_with("5 ")) << info.substr(tail);
    EXPECT_NE(info.find(std::string(c.mode) + '\0', tail), std::string::npos) << info.substr(tail);

    // YMODEM: the start byte, then block 0 goes out (no answer follows).
    link = WatchingLink{};
    link.feed("C");
    batch_send_files(kBatchYmodem, {path}, link);
    const std::string block0 = std::string("\x01\x00\xff", 3) + "data.bin" + '\0' + "5 ";
    const size_t at = link.sent.find(block0);
    ASSERT_NE(at, std::string::npos);
    const std::string text = link.sent.substr(at + 12, 40);
    EXPECT_NE(text.find(std::string(c.mode) + '\0'), std::string::npos);
    std::filesystem::permissions(path, std::filesystem::perms(0644));
  }
}

}  // namespace

// The end of a batch send says it went through only when it did: a failed
// one keeps its failure on the message line.
TEST_F(ZmodemSendScript, OnlyABatchThatWentThroughSaysItEnded) {
  const std::string data = random_bytes(3000, 24);
  struct Case {
    const char* name;
    int choice;
    std::string answers;
    bool sent;
    std::string message;
  } cases[] = {
      {"ZMODEM received", kBatchZmodem,
       zrinit(0, false) + header(zm::kZrpos, 0, false) + zrinit(0, false) +
           header(zm::kZfin, 0, false),
       true, " Transfert Terminé"_cp437},
      {"no receiver", kBatchYmodem, "", false, "Time-Out sur Paquet d'init."},
      {"every block refused", kBatchYmodem, "C" + std::string(12, '\x15'), false,
       "   TROP D'ERREURS"},
      {"ZMODEM receiver cancels", kBatchZmodem,
       zrinit(0, false) + header(zm::kZrpos, 0, false) + std::string(8, '\x18'), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    link = WatchingLink{};
    link.speed_bauds = 57600;
    link.feed(c.answers);
    write_file(path, data);
    batch_window.open(TransferDirection::send);
    EXPECT_EQ(batch_send_files(c.choice, {path}, link), c.sent);
    const std::string message =
        row_text(WatchingLink::kMessageRow, WatchingLink::kMessageCol, WatchingLink::kMessageWidth);
    EXPECT_EQ(message.starts_with(" Transfert Terminé"_cp437), c.sent) << message;
    if (!c.message.empty()) EXPECT_TRUE(message.starts_with(c.message)) << message;
  }
}

// The receiver's answer to ZEOF damaged on the way (its CRC broken, or
// lost): ZEOF goes again and the receiver's next answer ends the file,
// instead of the whole send failing at its last step.
TEST_F(ZmodemSendScript, ADamagedAnswerToZeofBringsZeofAgain) {
  const std::string data = random_bytes(3000, 25);
  std::string damaged = zrinit(0, false);
  damaged[damaged.size() - 4] ^= 0x01;  // a hex digit of its CRC
  struct Case {
    const char* name;
    int silence;  // tenths before the receiver's answer comes
    std::string first;
  } cases[] = {{"damaged", 0, damaged}, {"lost", 700, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    link = WatchingLink{};
    link.speed_bauds = 57600;
    link.feed(zrinit(0, false) + header(zm::kZrpos, 0, false));
    link.silence(5);
    link.feed(c.first);
    if (c.silence) link.silence(c.silence);
    link.feed(zrinit(0, false) + header(zm::kZfin, 0, false));
    EXPECT_TRUE(send(data));
    const Decoded d = decode(link.sent);
    EXPECT_TRUE(d.file == data);
    EXPECT_EQ(std::count(d.types.begin(), d.types.end(), zm::kZeof), 2);
  }
}

// The receiver's ZNAK to a ZFILE it could not read, or its answer to the
// ZFILE damaged on the way: the ZFILE goes again, and the file follows.
TEST_F(ZmodemSendScript, AZfileRefusedOrAnswerDamagedGoesAgain) {
  const std::string data = random_bytes(2000, 26);
  std::string damaged = header(zm::kZrpos, 0, false);
  damaged[damaged.size() - 4] ^= 0x01;  // a hex digit of its CRC
  for (const std::string& answer : {header(zm::kZnak, 0, false), damaged}) {
    link = WatchingLink{};
    link.speed_bauds = 57600;
    link.feed(zrinit(0, false) + answer + header(zm::kZrpos, 0, false));
    link.silence(5);
    link.feed(zrinit(0, false) + header(zm::kZfin, 0, false));
    EXPECT_TRUE(send(data));
    const Decoded d = decode(link.sent);
    EXPECT_TRUE(d.file == data);
    EXPECT_EQ(std::count(d.types.begin(), d.types.end(), zm::kZfile), 2);
  }
}
