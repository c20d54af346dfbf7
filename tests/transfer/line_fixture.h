// A transfer against a scripted remote: COM1 on a test line, the
// simulated clock.
#pragma once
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

  zoka_test::SimHost host;
  AnsweringLine line;
};
