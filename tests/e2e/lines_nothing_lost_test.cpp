// The built program in tmux on each line that can wait (ws://, wss://,
// ssh:, tcp:, pty), with flow control "Aucun": a stream far larger than
// the receive queue, with bells in it, while the help screen is opened and
// closed again and again. The session log of the TTY emulation keeps every
// received byte, so the log is compared byte for byte with what the server
// sent. ZOKA_LOSS_TRIAL=full runs the long trial (1 MB, 30 bells, 100
// help screens); the default is a shorter one of the same kind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "support/numbered_text.h"
#include "support/program_copy.h"
#include "support/ssh_server.h"
#include "support/stream_peer.h"
#include "support/tmux_session.h"
#include "support/ws_server.h"

namespace {

using zoka_test::ProgramCopy;
using zoka_test::TmuxSession;

// Its last byte is the last one shown: once the screen shows it, every
// byte before it has been through the emulation and into the log.
constexpr char kEnd[] = "\r\nFIN-DU-FLOT";

struct TrialSize {
  size_t bytes;
  int bells;
  int help_screens;
};

TrialSize trial_size() {
  const char* choice = std::getenv("ZOKA_LOSS_TRIAL");
  if (choice && std::string(choice) == "full") return {1 << 20, 30, 100};
  return {96 << 10, 4, 8};
}

// Every byte value but BEL, whose half-second pause on the real clock
// comes only where with_bells puts it.
std::string random_stream(size_t bytes) {
  std::mt19937 random(20260522);
  std::string stream(bytes, '\0');
  for (char& c : stream) {
    c = static_cast<char>(random() & 0xFF);
    if (c == '\a') c = '\x87';
  }
  return stream;
}

// The stream with `bells` BELs spread through it and the end marker last.
std::string with_bells(std::string stream, int bells) {
  for (int i = bells; i > 0; --i) stream.insert(stream.size() * i / (bells + 1), 1, '\a');
  return stream + kEnd;
}

// What serves the stream on one kind of line: the line's ZOKA_COM3 value,
// the environment it needs, and the start once the program has sent its
// first byte (the log is open by then).
class StreamServer {
 public:
  virtual ~StreamServer() = default;
  virtual std::string unavailable() const { return {}; }
  virtual std::string line() const = 0;
  virtual std::vector<std::string> environment() const { return {}; }
  // Called once the program is up, before the key that starts the stream.
  virtual void attach() {}
  // Called once the log is open and a byte has been typed.
  virtual void start() {}
  // What the server sends after the stream.
  virtual std::string trailer() const { return {}; }
  // What the screen shows once the server is ready, before the log opens.
  virtual std::string ready_marker() const { return "ALT-Z"; }
};

class TcpStream : public StreamServer {
 public:
  explicit TcpStream(std::string stream) : stream_(std::move(stream)) {}
  std::string line() const override { return "tcp:" + peer_.address(); }
  void start() override {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (peer_.received().empty() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    peer_.send(stream_);
  }

 private:
  std::string stream_;
  zoka_test::StreamPeer peer_;
};

// /wait sends its page once the program has sent a first message; a long
// ping time-out, since a line held back cannot read the pings either.
class WsStream : public StreamServer {
 public:
  WsStream(const std::string& stream, bool tls)
      : certificate_(tls ? std::make_unique<zoka_test::TestCertificate>("127.0.0.1") : nullptr),
        server_(certificate_ ? certificate_->certificate() : "",
                certificate_ ? certificate_->key() : "", stream, 60.0) {}
  std::string unavailable() const override {
    if (certificate_ && !certificate_->ok()) return "no test certificate";
    return server_.unavailable();
  }
  std::string line() const override { return server_.base_url() + "/wait"; }
  std::string trailer() const override { return "fin"; }  // a text message after the page
  std::vector<std::string> environment() const override {
    if (!certificate_) return {};
    return {"SSL_CERT_FILE=" + certificate_->certificate()};
  }

 private:
  std::unique_ptr<zoka_test::TestCertificate> certificate_;
  zoka_test::WsServer server_;
};

// The forced command puts its pty in raw mode (no CR added, nothing
// taken as a signal), waits for one byte and sends the stream's file, then
// keeps the channel open until the program leaves: however long the trial
// takes on a loaded machine, carrier stays while the log is closed.
class SshStream : public StreamServer {
 public:
  explicit SshStream(const std::string& stream)
      : file_(write_stream(stream)),
        server_("#!/bin/sh\nstty raw -echo\nprintf 'PRET\\r\\n'\nhead -c 1 >/dev/null\ncat " +
                file_ + "\ncat >/dev/null\n") {
    server_.trust_real_key();
  }
  ~SshStream() override { unlink(file_.c_str()); }
  std::string unavailable() const override { return server_.unavailable(); }
  std::string line() const override { return "ssh:127.0.0.1:" + std::to_string(server_.port()); }
  // Said once the pty is raw: the byte typed next is neither echoed nor cooked.
  std::string ready_marker() const override { return "PRET"; }
  std::vector<std::string> environment() const override {
    return {"HOME=" + server_.home(), "SSH_AUTH_SOCK="};
  }

 private:
  static std::string write_stream(const std::string& stream) {
    char pattern[] = "/tmp/zoka-ssh-stream-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0) {
      if (write(fd, stream.data(), stream.size()) != static_cast<ssize_t>(stream.size()))
        ADD_FAILURE() << "stream file";
      close(fd);
    }
    return pattern;
  }
  std::string file_;
  zoka_test::SshServer server_;
};

// The test holds the pty's other end through the program's link: it waits
// for the first byte, then writes the stream as fast as the pty takes it.
class PtyStream : public StreamServer {
 public:
  PtyStream(std::string stream, const std::string& folder)
      : stream_(std::move(stream)), link_(folder + "/line") {}
  ~PtyStream() override {
    stopping_ = true;
    if (writer_.joinable()) writer_.join();
    if (fd_ >= 0) close(fd_);
  }
  std::string line() const override { return "pty:" + link_; }
  // Held open before the key is typed: with nobody on the slave the line is
  // hung up, and under load the key could reach it before the slave does.
  void attach() override {
    fd_ = open(link_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd_, 0) << link_;
  }
  void start() override {
    writer_ = std::thread([this] { write_stream(); });
  }

 private:
  void write_stream() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    bool started = false;
    size_t done = 0;
    while (!stopping_ && done < stream_.size() && std::chrono::steady_clock::now() < give_up) {
      pollfd ready{fd_, static_cast<short>(started ? POLLOUT : POLLIN), 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      if (!started) {
        char byte;
        started = read(fd_, &byte, 1) == 1;
        continue;
      }
      const ssize_t n =
          write(fd_, stream_.data() + done, std::min<size_t>(4096, stream_.size() - done));
      if (n > 0) done += static_cast<size_t>(n);
    }
  }
  std::string stream_;
  std::string link_;
  int fd_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread writer_;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

enum class Kind { kWs, kWss, kSsh, kTcp, kPty };
enum class Content { kRandom, kText };

struct Trial {
  Kind kind;
  Content content;
};

std::string trial_name(const testing::TestParamInfo<Trial>& info) {
  static const char* const kKinds[] = {"Ws", "Wss", "Ssh", "Tcp", "Pty"};
  return std::string(kKinds[static_cast<int>(info.param.kind)]) +
         (info.param.content == Content::kRandom ? "Random" : "Text");
}

class LinesNothingLost : public testing::TestWithParam<Trial> {};

TEST_P(LinesNothingLost, EveryByteOfAStreamReachesTheLog) {
  const TrialSize size = trial_size();
  const std::string body = GetParam().content == Content::kRandom
                               ? random_stream(size.bytes)
                               : zoka_test::numbered_text(size.bytes);
  const std::string stream = with_bells(body, size.bells);
  ProgramCopy copy([](ConfigBlock& c) {
    c.port_number = 3;
    c.start_terminal = 0;  // TTY: every received byte goes to the log
    c.flow_control = 0;    // "Aucun": RTS never moves
  });
  ASSERT_TRUE(copy.ok());
  std::unique_ptr<StreamServer> server;
  switch (GetParam().kind) {
    case Kind::kWs:
    case Kind::kWss:
      server = std::make_unique<WsStream>(stream, GetParam().kind == Kind::kWss);
      break;
    case Kind::kSsh:
      server = std::make_unique<SshStream>(stream);
      break;
    case Kind::kTcp:
      server = std::make_unique<TcpStream>(stream);
      break;
    case Kind::kPty:
      server = std::make_unique<PtyStream>(stream, copy.dir());
      break;
  }
  if (!server->unavailable().empty()) GTEST_SKIP() << server->unavailable();
  std::vector<std::string> environment = server->environment();
  environment.push_back("ZOKA_COM3=" + server->line());
  environment.push_back("ZOKA_DRIVE_C=" + copy.dir());
  environment.push_back("ZOKA_AUDIO=off");
  TmuxSession session(copy.path(), environment);
  ASSERT_TRUE(session.wait_for("ALT-Z", std::chrono::seconds(20))) << session.capture();
  ASSERT_TRUE(session.wait_for(server->ready_marker(), std::chrono::seconds(20)))
      << session.capture();

  session.press("M-l");
  ASSERT_TRUE(session.wait_for("Enregistrer la session")) << session.capture();
  session.type("C:\\TRIAL.LOG");
  session.press("Enter");
  ASSERT_TRUE(session.wait_for("ALT-Z")) << session.capture();
  server->attach();
  session.type("g");  // the server starts on it
  server->start();

  for (int i = 0; i < size.help_screens; ++i) {
    session.press("M-z");
    ASSERT_TRUE(session.wait_for("Fonctions disponibles")) << i << session.capture();
    session.press("Escape");
    ASSERT_TRUE(session.wait_for("ALT-Z")) << i << session.capture();
  }
  ASSERT_TRUE(session.wait_for("FIN-DU-FLOT" + server->trailer(), std::chrono::seconds(100)))
      << session.capture();
  session.press("M-l");  // the log's dialog: F closes it, writing what it holds
  ASSERT_TRUE(session.wait_for("Fichier Log")) << session.capture();
  session.type("f");
  const std::string log_path = copy.dir() + "/TRIAL.LOG";
  const std::string expected = stream + server->trailer();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (read_file(log_path).size() < expected.size() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string logged = read_file(log_path);
  size_t first_difference = 0;
  while (first_difference < std::min(logged.size(), expected.size()) &&
         logged[first_difference] == expected[first_difference])
    ++first_difference;
  EXPECT_EQ(logged.size(), expected.size());
  EXPECT_EQ(first_difference, expected.size()) << "first difference at " << first_difference;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LinesNothingLost,
    testing::Values(Trial{Kind::kWs, Content::kRandom}, Trial{Kind::kWs, Content::kText},
                    Trial{Kind::kWss, Content::kRandom}, Trial{Kind::kWss, Content::kText},
                    Trial{Kind::kSsh, Content::kRandom}, Trial{Kind::kSsh, Content::kText},
                    Trial{Kind::kTcp, Content::kRandom}, Trial{Kind::kTcp, Content::kText},
                    Trial{Kind::kPty, Content::kRandom}, Trial{Kind::kPty, Content::kText}),
    trial_name);

}  // namespace
