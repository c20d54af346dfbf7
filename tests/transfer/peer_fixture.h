// A transfer against a real peer program (lrzsz) on COM1 over exec:, a
// fresh screen, and a private folder. The clock is simulated, but it lets
// the peer answer for a while in real time before a time-out fires, so the
// pauses at the end of each transfer cost no real time.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "config/config_block.h"
#include "host/clock.h"
#include "host/event_loop.h"
#include "host/line/exec_line.h"
#include "host/pc_host.h"
#include "pc/dos_files.h"
#include "pc/uart.h"
#include "screen/screen_fixture.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "sound/music.h"

class PeerTest : public ScreenTest {
 protected:
  static constexpr int kLinePort = 1;

  void SetUp() override {
    ScreenTest::SetUp();
    config = default_config();
    sound_effects_active = 0;
    clock.set_real_wait_ms(2000);
    pc::set_host(&pc_host);
    char pattern[] = "/tmp/zoka-peer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }

  void TearDown() override {
    if (peer) {
      port_close(kLinePort);
      pc::uart(kLinePort).attach(nullptr);
      peer.reset();
    }
    pc::set_host(nullptr);
    std::filesystem::remove_all(dir);
    ScreenTest::TearDown();
  }

  // Starts `command` in the test folder as the remote end.
  void start_peer(const std::string& command) {
    peer = std::make_unique<host::ExecLine>(loop, "cd '" + dir + "' && exec " + command);
    ASSERT_EQ(peer->open(), "");
    pc::uart(kLinePort).attach(peer.get());
    line_settings = LineSettings{kLinePort, 57600, 0, 8, 1, 1, 0};
    ASSERT_TRUE(port_open(kLinePort, 57600, 0, 8, 1, 4096, 10240));
  }

  // Waits (in simulated time, the peer running for real) until the peer
  // ended; its exit status.
  int wait_peer_exit() {
    for (int turn = 0; turn < 50 && peer->running(); ++turn)
      pc::wait_for_event(pc::now_us() + 100'000);
    EXPECT_FALSE(peer->running());
    return peer->exit_status();
  }

  std::string path(const std::string& name) const { return dir + "/" + name; }

  std::string write_random(const std::string& name, size_t size, unsigned seed = 1) {
    std::string bytes(size, 0);
    std::mt19937 random(seed);
    for (char& c : bytes) c = static_cast<char>(random());
    std::ofstream(path(name), std::ios::binary) << bytes;
    return bytes;
  }

  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  host::SimulatedClock clock;
  host::EventLoop loop{clock};
  host::PcHost pc_host{loop};
  std::unique_ptr<host::ExecLine> peer;
  std::string dir;
};
