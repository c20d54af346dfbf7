// A transfer against a scripted remote: COM1 on a test line, the
// simulated clock.
#pragma once
#include <algorithm>
#include <functional>
#include <string>

#include "pc/uart.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "support/sim_host.h"
#include "support/test_line.h"
#include "transfer/transfer_fixture.h"

// A test line whose remote can answer what the program sent the moment
// it reaches the wire.
class AnsweringLine : public zoka_test::TestLine {
 public:
  std::function<void()> on_write;
  size_t write(const uint8_t* bytes, size_t count) override {
    const size_t taken = TestLine::write(bytes, count);
    if (on_write && taken > 0) on_write();
    return taken;
  }
};

class ScriptedLineTest : public TransferTest {
 protected:
  static constexpr int kLinePort = 1;

  void SetUp() override {
    TransferTest::SetUp();
    line.set_cts(true);
    line.set_dsr(true);
    line.set_dcd(true);
    pc::uart(kLinePort).attach(&line);
    line_settings = LineSettings{kLinePort, 9600, 0, 8, 1, 1, 0};
    ASSERT_TRUE(port_open(kLinePort, 9600, 0, 8, 1, 4096, 10240));
  }

  void TearDown() override {
    port_close(kLinePort);
    pc::uart(kLinePort).attach(nullptr);
    TransferTest::TearDown();
  }

  // What the program sent, once its transmit queue has drained.
  std::string sent() {
    for (int turn = 0; turn < 100000 && port_tx_pending(kLinePort) > 0; ++turn) pc::pump_now();
    pc::pump_now();
    return line.take_sent();
  }

  // Bytes the remote sends next (a paced line hands them over).
  void remote(const std::string& bytes) { remote_ += bytes; }
  std::string remote_;
  size_t delivered_ = 0;

  // From now on the line passes `rate` characters a second each way, and
  // the window's value fields are watched: the longest time (µs) they
  // stayed unchanged is kept in still_us_.
  void pace(uint64_t rate) {
    paced_ = true;
    line.limit_write_room(0);
    tick_ = [this, rate] {
      const uint64_t now = pc::now_us();
      credit_ += (now - last_tick_us_) * rate;
      last_tick_us_ = now;
      const size_t chars = static_cast<size_t>(credit_ / 1'000'000);
      credit_ %= 1'000'000;
      // A line banks no time: what it could not pass while idle is gone.
      line.limit_write_room(std::min<size_t>(line.write_room() + chars, 2 * chars + 2));
      const size_t piece = std::min(chars, remote_.size() - delivered_);
      line.inject(remote_.substr(delivered_, piece));
      delivered_ += piece;
      const std::string fields =
          watched_fields ? watched_fields()
                         : row_text(14, 30, 14) + row_text(15, 30, 14) + row_text(16, 30, 14);
      if (fields != fields_) {
        if (!fields_.empty()) still_us_ = std::max(still_us_, now - changed_us_);
        fields_ = fields;
        changed_us_ = now;
      }
      host.at(now + kTick_us, tick_);
    };
    last_tick_us_ = pc::now_us();
    host.at(last_tick_us_ + kTick_us, tick_);
  }
  // The window's value fields to watch (empty: the XMODEM layout's).
  std::function<std::string()> watched_fields;
  static constexpr uint64_t kTick_us = 5000;
  bool paced_ = false;
  std::function<void()> tick_;
  uint64_t credit_ = 0, last_tick_us_ = 0, changed_us_ = 0, still_us_ = 0;
  std::string fields_;

  zoka_test::SimHost host;
  AnsweringLine line;
};
