// ws:// and wss:// against a real WebSocket server on loopback.
#include "host/line/ws_line.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/clock.h"
#include "host/net/openssl_library.h"
#include "host/net/ws_handshake.h"
#include "host/shared_library.h"
#include "line_test_util.h"
#include "support/telnet_server.h"
#include "support/ws_server.h"

namespace host {
namespace {

using testing::pump_until;
using testing::read_until;
using testing::send_all;
using zoka_test::TestCertificate;
using zoka_test::WsServer;

class WsLineTest : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("SSL_CERT_FILE"); }
  WsUrl url(const std::string& text) {
    auto parsed = parse_ws_url(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(WsUrl{});
  }
  std::string call(WsLine& line) { return wait_for_call(loop, line, 20'000'000); }

  RealClock clock;
  EventLoop loop{clock};
};

TEST_F(WsLineTest, PageArrivesAndTheServersCloseDropsCarrier) {
  WsServer server;
  if (!server.unavailable().empty()) GTEST_SKIP() << server.unavailable();
  WsLine line(loop, url(server.base_url() + "/page"));
  ASSERT_EQ(call(line), "");
  EXPECT_TRUE(line.modem_inputs().dcd);
  // The binary page, then the text message, as line bytes.
  EXPECT_EQ(read_until(loop, line, "fin"), std::string(zoka_test::kWsTestPage) + "fin");
  EXPECT_TRUE(pump_until(loop, [&] { return !line.modem_inputs().dcd; }));
  const uint8_t byte = 'x';
  EXPECT_EQ(line.write(&byte, 1), 1u);  // a dead wire neither blocks nor fails
}

// OpenSSL would cost a plain line some 3.5 MB for TLS it never speaks.
// Other tests of this program open it for wss://, so the call is made in
// a process of its own.
TEST_F(WsLineTest, APlainLineLeavesOpenSslUnopened) {
  if (const std::string why = WsServer().unavailable(); !why.empty()) GTEST_SKIP() << why;
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int code = 2;  // the call failed
        {
          WsServer server;
          WsLine line(loop, url(server.base_url() + "/page"));
          if (call(line).empty()) {
            read_until(loop, line, "fin");
            code = shared_library_loaded(OpensslLibrary::kSoname) ||
                           shared_library_loaded("libcrypto.so.3")
                       ? 1
                       : 0;
          }
        }
        std::_Exit(code);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(WsLineTest, RtsOffHoldsTheServerBackAndNothingIsLost) {
  std::string page;
  for (int i = 0; page.size() < 300'000; ++i) page += static_cast<char>(i * 7 + i / 251);
  WsServer server("", "", page);
  if (!server.unavailable().empty()) GTEST_SKIP() << server.unavailable();
  WsLine line(loop, url(server.base_url() + "/page"));
  line.set_modem_outputs(true, false);
  ASSERT_EQ(call(line), "");
  for (int i = 0; i < 20; ++i) loop.run_once(loop.now_us() + 10'000);
  // Held back as a socket line holds its bytes: none handed out while RTS
  // is off (the UART would pass them on to a queue that has no room).
  std::string got;
  uint8_t buffer[4096];
  for (size_t n; (n = line.read(buffer, sizeof buffer)) > 0;) got.append((char*)buffer, n);
  EXPECT_EQ(got.size(), 0u);
  EXPECT_TRUE(line.modem_inputs().dcd);
  line.set_modem_outputs(true, true);
  got += read_until(loop, line, "fin");
  EXPECT_EQ(got.size(), page.size() + 3);
  EXPECT_TRUE(got == page + "fin");
  EXPECT_TRUE(pump_until(loop, [&] { return !line.modem_inputs().dcd; }));
}

TEST_F(WsLineTest, PingsAreAnsweredAndSentBytesGoOutAsOneMessage) {
  WsServer server;
  if (!server.unavailable().empty()) GTEST_SKIP() << server.unavailable();
  WsLine line(loop, url(server.base_url() + "/echo"));
  ASSERT_EQ(call(line), "");
  // The server pings every 100 ms and gives up after 500 ms without a pong.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (std::chrono::steady_clock::now() < end) loop.run_once(loop.now_us() + 50'000);
  ASSERT_TRUE(line.modem_inputs().dcd);
  send_all(loop, line, "3615 ZOKA\r");
  EXPECT_EQ(read_until(loop, line, "\r"), "binary:3615 ZOKA\r");
  line.set_modem_outputs(true, true);
  line.set_modem_outputs(false, true);  // DTR drop: hung up at once
  EXPECT_FALSE(line.modem_inputs().dcd);
}

// A server that answers the upgrade, then sends nothing but pings as fast
// as its socket takes them and never reads: a client that answered every
// ping would read without end, each ping queueing a pong that cannot leave.
class PingFlood {
 public:
  PingFlood() {
    listen_fd_ = zoka_test::listen_loopback(&port_);
    thread_ = std::thread([this] { run(); });
  }
  ~PingFlood() {
    stopping_ = true;
    thread_.join();
    if (listen_fd_ >= 0) close(listen_fd_);
  }
  uint16_t port() const { return port_; }
  size_t sent() const { return sent_; }
  void start_flood() { flooding_ = true; }

 private:
  void run() {
    pollfd waiting{listen_fd_, POLLIN, 0};
    if (poll(&waiting, 1, 20'000) != 1) return;
    const int fd = accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) return;
    const int small = 64 << 10;  // little kept in the server's own buffer
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    std::string request;
    char c;
    while (request.find("\r\n\r\n") == std::string::npos && read(fd, &c, 1) == 1) request += c;
    const std::string name = "Sec-WebSocket-Key: ";
    const size_t at = request.find(name) + name.size();
    const std::string key = request.substr(at, request.find("\r\n", at) - at);
    const std::string reply =
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Accept: " +
        host::ws_accept_for(key) + "\r\n\r\n";
    if (write(fd, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size())) return;
    std::string pings;
    for (int i = 0; i < 32768; ++i) pings += "\x89";
    for (size_t i = 1; i < pings.size(); i += 2) pings[i] = '\0';
    while (!stopping_) {
      pollfd ready{fd, POLLOUT, 0};
      if (!flooding_ || poll(&ready, 1, 10) != 1) {
        if (!flooding_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      const ssize_t n =
          send(fd, pings.data() + sent_ % 2, pings.size() - sent_ % 2, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) sent_ += static_cast<size_t>(n);
    }
    close(fd);
  }

  int listen_fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> flooding_{false};
  std::atomic<size_t> sent_{0};
  std::thread thread_;
};

// A ping flood that never reads: the line stops reading once its pong
// cannot leave, so the server gets no further than the buffers of the two
// sockets; the line is still up afterwards.
TEST_F(WsLineTest, APingFloodFromAServerThatNeverReadsIsHeldBack) {
  PingFlood server;
  WsLine line(loop, url("ws://127.0.0.1:" + std::to_string(server.port()) + "/"));
  line.set_modem_outputs(true, true);
  ASSERT_EQ(call(line), "");
  server.start_flood();
  uint8_t buffer[256];
  const auto run_for = [&](std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      loop.run_once(loop.now_us() + 10'000);
      EXPECT_EQ(line.read(buffer, sizeof buffer), 0u) << "a ping is no line byte";
    }
  };
  run_for(std::chrono::milliseconds(1000));  // the socket buffers fill up
  const size_t after_one_second = server.sent();
  run_for(std::chrono::milliseconds(1000));
  // Held back: the server got no further in the second second (a client
  // that kept answering reads on, queueing pongs without end).
  EXPECT_LT(server.sent() - after_one_second, size_t{256} << 10)
      << after_one_second << " then " << server.sent();
  EXPECT_TRUE(line.modem_inputs().dcd);
}

TEST_F(WsLineTest, CertificatesAreCheckedAgainstTheTrustStoreAndTheName) {
  TestCertificate right("127.0.0.1");
  TestCertificate wrong_name("minitel.example");
  ASSERT_TRUE(right.ok() && wrong_name.ok());
  struct Case {
    const TestCertificate& served;
    bool trusted;
    const char* refusal;  // "" when the call goes through
  } cases[] = {
      {right, false, "self-signed certificate"},
      {wrong_name, true, "IP address mismatch"},
      {right, true, ""},
  };
  for (const Case& c : cases) {
    WsServer server(c.served.certificate(), c.served.key());
    if (!server.unavailable().empty()) GTEST_SKIP() << server.unavailable();
    if (c.trusted) {
      setenv("SSL_CERT_FILE", c.served.certificate().c_str(), 1);
    } else {
      unsetenv("SSL_CERT_FILE");
    }
    WsLine line(loop, url(server.base_url() + "/page"));
    const std::string outcome = call(line);
    if (*c.refusal) {
      EXPECT_EQ(outcome.rfind("certificat refusé : ", 0), 0u) << outcome;
      EXPECT_NE(outcome.find(c.refusal), std::string::npos) << outcome;
      EXPECT_FALSE(line.modem_inputs().dcd);
    } else {
      ASSERT_EQ(outcome, "");
      EXPECT_EQ(read_until(loop, line, "fin"), std::string(zoka_test::kWsTestPage) + "fin");
    }
  }
}

TEST_F(WsLineTest, ServersThatAreNotWebSocketsAreRefused) {
  zoka_test::TelnetServer telnet;
  WsLine not_http(loop, url("ws://" + telnet.address() + "/"));
  EXPECT_NE(call(not_http).find("pas un serveur WebSocket"), std::string::npos);
  WsLine nobody(loop, url("ws://127.0.0.1:" + std::to_string(zoka_test::unused_tcp_port())));
  EXPECT_EQ(call(nobody), "connexion refusée");
}

}  // namespace
}  // namespace host
