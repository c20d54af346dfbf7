// A transfer against a real peer program (lrzsz) on COM1 over exec:. The
// clock is simulated, but it lets the peer answer for a while in real time
// before a time-out fires, so the pauses at the end of each transfer cost
// no real time.
#pragma once
#include <memory>
#include <random>
#include <string>

#include "host/clock.h"
#include "host/event_loop.h"
#include "host/line/exec_line.h"
#include "host/pc_host.h"
#include "pc/uart.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "transfer/transfer_fixture.h"

class PeerTest : public TransferTest {
 protected:
  static constexpr int kLinePort = 1;

  void SetUp() override {
    TransferTest::SetUp();
    clock.set_real_wait_ms(2000);
    pc::set_host(&pc_host);
  }

  void TearDown() override {
    if (peer) {
      port_close(kLinePort);
      pc::uart(kLinePort).attach(nullptr);
      peer.reset();
    }
    pc::set_host(nullptr);
    TransferTest::TearDown();
  }

  // Starts `command` in the test folder as the remote end.
  void start_peer(const std::string& command) {
    peer = std::make_unique<host::ExecLine>(loop, "cd '" + dir + "' && exec " + command);
    ASSERT_EQ(peer->open(), "");
    pc::uart(kLinePort).attach(peer.get());
    line_settings = LineSettings{kLinePort, 57600, 0, 8, 1, 1, 0};
    ASSERT_TRUE(port_open(kLinePort, 57600, 0, 8, 1, 4096, 10240));
  }

  // Waits (the peer running for real) until the peer ended; its exit
  // status.
  int wait_peer_exit() {
    for (int turn = 0; turn < 50 && peer->running(); ++turn)
      pc::wait_for_event(pc::now_us() + 100'000);
    EXPECT_FALSE(peer->running());
    return peer->exit_status();
  }

  std::string write_random(const std::string& name, size_t size, unsigned seed = 1) {
    std::string bytes(size, 0);
    std::mt19937 random(seed);
    for (char& c : bytes) c = static_cast<char>(random());
    write_file(name, bytes);
    return bytes;
  }

  host::SimulatedClock clock;
  host::EventLoop loop{clock};
  host::PcHost pc_host{loop};
  std::unique_ptr<host::ExecLine> peer;
};
