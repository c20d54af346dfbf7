// A transfer against a scripted remote: COM1 on a test line, the
// simulated clock.
#pragma once
#include <string>

#include "pc/uart.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "support/sim_host.h"
#include "support/test_line.h"
#include "transfer/transfer_fixture.h"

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

  std::string sent() {
    pc::pump_now();
    return line.take_sent();
  }

  zoka_test::SimHost host;
  zoka_test::TestLine line;
};
