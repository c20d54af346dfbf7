// Streams far larger than the receive queue, from a real TCP peer, while
// the program pauses (screen flashes, the 100 ms of ESC #, the help screen
// left open): the driver lowers RTS as its queue fills, the line stops
// taking bytes from the socket, the kernel holds the peer back, and every
// byte arrives. The session log, which sees each received byte once, is
// compared with what the peer sent.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include "capture/log_file.h"
#include "host/line/backend_factory.h"
#include "pc/dos_files.h"
#include "serial/port_driver.h"
#include "support/harness.h"
#include "support/numbered_text.h"
#include "support/stream_peer.h"

namespace {

using zoka_test::Harness;
using zoka_test::HarnessOptions;
using zoka_test::numbered_text;
using zoka_test::StreamPeer;

constexpr int kLinePort = 3;
constexpr uint8_t kStartTty = 0;
constexpr uint8_t kStartAnsi = 1;

class NothingLost : public ::testing::Test {
 protected:
  void start(uint8_t emulation) {
    HarnessOptions options;
    options.carrier = true;
    options.real_wait_ms = 2;  // the peer runs in real time
    options.configure = [emulation](ConfigBlock& c) {
      c.port_number = kLinePort;
      c.start_terminal = emulation;
    };
    const std::string address = peer.address();
    options.make_backend = [address](host::EventLoop& loop,
                                     int com) -> std::unique_ptr<pc::LineBackend> {
      if (com != kLinePort) return nullptr;
      host::BackendChoice choice;
      choice.kind = host::BackendChoice::Kind::kTcp;
      choice.address = *host::parse_net_address(address);
      auto opened = host::open_backend(loop, choice, false);
      if (!opened.backend) ADD_FAILURE() << "no line to the peer: " << opened.error;
      return std::move(opened.backend);
    };
    h = std::make_unique<Harness>(options);
    ASSERT_TRUE(h->wait_for_text("Aide:ALT-Z"));
    h->run_ms(4000);  // the modem string of start-up has gone out
    open_log();
  }

  void open_log() {
    char folder[] = "/tmp/zoka-lost-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    log_path_ = folder_ + "/session.log";
    log_handle = pc::dos_open(log_path_.c_str(), pc::kDosWrite | pc::kDosCreate | pc::kDosTruncate);
    ASSERT_NE(log_handle, pc::kDosNoHandle);
    log_state = 1;
  }

  std::string logged() {
    log_flush();
    std::ifstream in(log_path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Runs until `done` holds or a real minute has passed, in short steps of
  // simulated time: an idle program would otherwise jump its clock far
  // ahead while the peer, in real time, is still on its way.
  bool run_until_real(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < give_up)
      if (h->run_until(done, 200)) return true;
    return false;
  }

  // The peer has sent everything and the program has logged it all.
  bool run_until_logged(size_t bytes) {
    return run_until_real([&] { return peer.all_sent() && log_fill + logged_on_disk() >= bytes; });
  }

  size_t logged_on_disk() const {
    std::ifstream in(log_path_, std::ios::binary | std::ios::ate);
    return in ? static_cast<size_t>(in.tellg()) : 0;
  }

  void TearDown() override {
    if (!log_path_.empty()) {
      unlink(log_path_.c_str());
      rmdir(folder_.c_str());
    }
  }

  StreamPeer peer;
  std::unique_ptr<Harness> h;
  std::string folder_, log_path_;
};

// Ten flashes of the screen (0.45 s each) before a megabyte of text.
TEST_F(NothingLost, TextAfterTenBells) {
  start(kStartTty);
  const std::string stream = std::string(10, '\a') + numbered_text(1 << 20) + "FIN-DU-FLOT";
  peer.send(stream);
  ASSERT_TRUE(run_until_logged(stream.size()))
      << h->exited() << " " << peer.bytes_sent() << " " << h->screen_text() << h->stdout_text();
  EXPECT_EQ(logged(), stream);
  EXPECT_TRUE(h->wait_for_text("FIN-DU-FLOT", 1000));
}

// Thirty ESC # x (100 ms each): the byte after ESC # is logged whether the
// pause takes it or it comes later as text.
TEST_F(NothingLost, TextAfterThirtyEscapeHashes) {
  start(kStartAnsi);
  std::string stream;
  for (int i = 0; i < 30; ++i) stream += "\x1b#x";
  stream += numbered_text(1 << 20) + "FIN-DU-FLOT";
  peer.send(stream);
  ASSERT_TRUE(run_until_logged(stream.size()));
  EXPECT_TRUE(logged() == stream);
  EXPECT_TRUE(h->wait_for_text("FIN-DU-FLOT", 1000));
}

// A megabyte of random bytes on a TTY line: bells, form feeds, ENQ and all.
TEST_F(NothingLost, RandomBytes) {
  start(kStartTty);
  std::mt19937 random(20261224);
  std::string stream(1 << 20, '\0');
  for (char& c : stream) c = static_cast<char>(random() & 0xFF);
  peer.send(stream);
  ASSERT_TRUE(run_until_logged(stream.size()));
  EXPECT_TRUE(logged() == stream);
}

// The help screen open for three seconds while blocks that each end in a
// cursor position request keep coming: after it, every request is
// answered and every byte is in the log.
TEST_F(NothingLost, EveryStatusRequestAnsweredAfterTheHelpScreen) {
  start(kStartAnsi);
  constexpr int kBlocks = 1000;
  std::string stream;
  for (int i = 0; i < kBlocks; ++i) {
    char block[112];
    std::snprintf(block, sizeof block, "bloc %04d %s\x1b[6n", i,
                  std::string(80, 'a' + i % 26).c_str());
    stream += block;
  }
  const size_t answers_before = peer.received().size();
  h->type("\x1bz");  // ALT-Z
  ASSERT_TRUE(h->wait_for_text("Fonctions disponibles"));
  peer.send(stream);
  const uint64_t opened_ms = h->now_ms();
  ASSERT_TRUE(run_until_real([&] { return h->now_ms() - opened_ms >= 3000; }));
  // The stream outgrew what the queue takes before RTS goes down.
  EXPECT_GT(port_rx_pending(kLinePort), port_rx_high_mark(kLinePort));
  h->type("\x1b");  // any key closes the help screen
  ASSERT_TRUE(run_until_logged(stream.size()));
  EXPECT_TRUE(logged() == stream);
  const auto answered = [&] {
    const std::string answers = peer.received().substr(answers_before);
    size_t count = 0;
    for (size_t at = answers.find("\x1b["); at != std::string::npos;
         at = answers.find("\x1b[", at + 1))
      ++count;
    return count;
  };
  run_until_real([&] { return answered() >= kBlocks; });
  EXPECT_EQ(answered(), size_t{kBlocks});
}

}  // namespace
