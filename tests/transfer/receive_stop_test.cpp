// The XMODEM, 1 KB and JMODEM receives stopped by the user's Ctrl-X, on
// the simulated clock: what the sender still sends is taken off the line
// until it is quiet, so none of it is left for the terminal; the drain
// ends at once when the carrier goes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pc/dos_files.h"
#include "pc/keyboard.h"
#include "transfer/batch/batch_protocols.h"
#include "transfer/crc16.h"
#include "transfer/jmodem_wire.h"
#include "transfer/line_fixture.h"
#include "transfer/xmodem/xmodem.h"

namespace {

constexpr char kAck = 0x06;

std::string xmodem_block(uint8_t number, const std::string& data) {
  std::string out(1, data.size() == 1024 ? '\x02' : '\x01');
  out += static_cast<char>(number);
  out += static_cast<char>(255 - number);
  out += data;
  const uint16_t check = crc16(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  out += static_cast<char>(check >> 8);
  out += static_cast<char>(check);
  return out;
}

class ReceiveStopTest : public ScriptedLineTest {
 protected:
  void SetUp() override {
    ScriptedLineTest::SetUp();
    line_settings.speed = 9600;
    pace(960);
  }
  // Times count from `base_us`, the receive's start.
  // The sender's next bytes, from `at_us` on (at the line's pace).
  void later(uint64_t at_us, std::string bytes) {
    host.at(base_us + at_us, [this, bytes] { remote(bytes); });
  }
  void ctrl_x_at(uint64_t at_us) {
    host.at(base_us + at_us, [] { pc::keyboard_event(0x2D, 24, 0); });
  }
  // The remote stops sending and its carrier drops.
  void carrier_drop_at(uint64_t at_us) {
    host.at(base_us + at_us, [this] {
      remote_.resize(delivered_);
      line.drop_carrier();
    });
  }
  uint64_t base_us = 0;
};

std::string filler(size_t size) {
  return std::string(size, 'Z');
}

TEST_F(ReceiveStopTest, WhatTheSenderStillSendsIsTakenOffTheLine) {
  const std::string a(128, 'a'), k(1024, 'k'), j(1500, 'j');
  struct Case {
    const char* name;
    std::function<int(int handle)> receive;
    // The sender's bytes and the user's stop, from the receive's start.
    std::function<void()> script;
    uint64_t returned_by_us;  // the receive ends by then (0: no limit)
  } cases[] = {
      // Ctrl-X between two blocks, the next one already on its way.
      {"XMODEM, between blocks", [](int h) { return xmodem_receive(kXmodemBlock, h); },
       [&] {
         later(100'000, xmodem_block(1, a));
         ctrl_x_at(600'000);
         later(650'000, xmodem_block(2, a) + filler(2000));
       },
       0},
      // Ctrl-X before the first block has come.
      {"XMODEM, at the start", [](int h) { return xmodem_receive(kXmodemBlock, h); },
       [&] {
         ctrl_x_at(500'000);
         later(550'000, xmodem_block(1, a) + filler(1000));
       },
       0},
      // Ctrl-X in the middle of a block; the sender goes on sending.
      {"1 KB, in a block", [](int h) { return xmodem_receive(kYmodemBlock, h); },
       [&] {
         later(100'000, xmodem_block(1, k) + filler(3000));
         ctrl_x_at(600'000);
       },
       0},
      {"JMODEM, between blocks", [](int h) { return jmodem_receive(h) ? 1 : 0; },
       [&] {
         later(100'000, std::string(1, kAck));
         later(1'100'000, jmodem_wire_block(1, j));
         ctrl_x_at(3'000'000);
         later(3'050'000, jmodem_wire_block(2, j) + filler(2000));
       },
       0},
      {"JMODEM, in a block", [](int h) { return jmodem_receive(h) ? 1 : 0; },
       [&] {
         later(100'000, std::string(1, kAck));
         later(1'100'000, jmodem_wire_block(1, j) + filler(3000));
         ctrl_x_at(1'500'000);
       },
       0},
      // A sender that would go on for a minute, but its carrier drops
      // 3 s after the stop: the drain ends with it.
      {"JMODEM, the carrier drops", [](int h) { return jmodem_receive(h) ? 1 : 0; },
       [&] {
         later(100'000, std::string(1, kAck));
         later(1'100'000, filler(60 * 960));
         ctrl_x_at(2'000'000);
         carrier_drop_at(5'000'000);
       },
       6'000'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line.set_dcd(true);
    const uint64_t start = base_us = pc::now_us();
    c.script();
    const int handle = open_file("got", pc::kDosReadWrite | pc::kDosCreate | pc::kDosTruncate);
    EXPECT_EQ(c.receive(handle), 0);
    pc::dos_close(handle);
    const uint64_t returned_us = pc::now_us() - start;
    EXPECT_FALSE(port_rx_ready(kLinePort)) << "nothing left for the terminal";
    // The rest of the script plays out: nothing of the sender's may come
    // after the receive has handed the line back.
    const size_t taken = delivered_;
    for (const uint64_t until = pc::now_us() + 70'000'000; pc::now_us() < until;)
      pc::wait_for_event(until);
    EXPECT_EQ(taken, remote_.size()) << "the sender's bytes all taken before the end";
    if (c.returned_by_us) EXPECT_LT(returned_us, c.returned_by_us);
    // The next case's line starts empty.
    remote_.clear();
    delivered_ = 0;
    port_flush_rx(kLinePort);
    line.take_sent();
  }
}

}  // namespace
