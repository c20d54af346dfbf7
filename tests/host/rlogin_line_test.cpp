// rlogin: lines against the small rlogin server written for these tests:
// the opening, the server's NUL kept out of the data, the window told when
// asked and again when the rows change, DTR ending the call, a call the
// server ended placed again.
#include "host/line/rlogin_line.h"

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/line/backend_factory.h"
#include "line_test_util.h"
#include "pc/host_window.h"
#include "support/rlogin_server.h"
#include "support/telnet_server.h"

namespace host {
namespace {

using testing::pump_until;
using testing::read_until;
using testing::send_all;
using zoka_test::RloginServer;

TEST(RloginProtocol, OpeningAndWindowMessageBytes) {
  EXPECT_EQ(rlogin_opening("me", "jo", "ansi", 38400), std::string("\0me\0jo\0ansi/38400\0", 18));
  // A NUL in a name would shift the fields after it; names are cut where
  // BSD servers stop reading.
  EXPECT_EQ(rlogin_opening(std::string("a\0b", 3), std::string(40, 'x'), "ansi", 9600),
            std::string("\0ab\0", 4) + std::string(16, 'x') + std::string("\0ansi/9600\0", 11));
  EXPECT_EQ(rlogin_window_size(49, 80),
            std::string("\xff\xffss\x00\x31\x00\x50\x00\x00\x00\x00", 12));
  EXPECT_EQ(rlogin_window_size(300, 80),
            std::string("\xff\xffss\x01\x2c\x00\x50\x00\x00\x00\x00", 12));
}

TEST(RloginProtocol, TheAcceptingNulIsNotData) {
  const struct {
    std::vector<std::string> reads;
    std::string data;
  } cases[] = {
      {{std::string("\0Bonjour", 8)}, "Bonjour"},
      {{std::string("\0", 1), std::string("\0x", 2)}, std::string("\0x", 2)},
      {{"Hi"}, "Hi"},  // a server that skips it
  };
  for (const auto& c : cases) {
    RloginReceiver receiver;
    std::string data;
    for (std::string bytes : c.reads) {
      const size_t n = receiver.take(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
      data += bytes.substr(0, n);
    }
    EXPECT_EQ(data, c.data);
  }
}

class RloginLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rows = 24;
    pc::set_server_rows_source([] { return rows; });
  }
  void TearDown() override { pc::set_server_rows_source(nullptr); }

  static inline int rows = 24;
  RealClock clock;
  EventLoop loop{clock};
};

TEST_F(RloginLineTest, LogsInTellsTheWindowWhenAskedAndEchoes) {
  RloginServer server;
  std::string error;
  auto line = open_line_value(loop, "rlogin:jo@127.0.0.1:" + std::to_string(server.port()), error);
  ASSERT_TRUE(line) << error;
  EXPECT_TRUE(line->modem_inputs().dcd);
  EXPECT_EQ(read_until(loop, *line, "Bonjour jo\r\n"), "Bonjour jo\r\n");
  const RloginServer::Opening opening = server.opening();
  EXPECT_EQ(opening.local_user, local_login_name());
  EXPECT_EQ(opening.remote_user, "jo");
  EXPECT_EQ(opening.terminal, "ansi/38400");

  ASSERT_TRUE(pump_until(loop, [&] { return !server.windows().empty(); }));
  EXPECT_EQ(server.windows()[0].rows, 24);
  EXPECT_EQ(server.windows()[0].columns, 80);
  rows = 49;
  ASSERT_TRUE(pump_until(loop, [&] { return server.windows().size() == 2; }));
  EXPECT_EQ(server.windows()[1].rows, 49);

  send_all(loop, *line, "dir\r");
  EXPECT_EQ(read_until(loop, *line, "dir\r"), "dir\r");
  EXPECT_EQ(server.received(), "dir\r");
  EXPECT_EQ(server.windows().size(), 2u);  // nothing told while the rows stay

  line->set_modem_outputs(true, true);
  line->set_modem_outputs(false, true);
  EXPECT_FALSE(line->modem_inputs().dcd);
}

TEST_F(RloginLineTest, UserDefaultsToTheLocalOneAndPortTo513) {
  const auto parsed = parse_backend_value("rlogin:bbs.example.org");
  ASSERT_TRUE(parsed.choice);
  EXPECT_EQ(parsed.choice->kind, BackendChoice::Kind::kRlogin);
  EXPECT_EQ(parsed.choice->ssh.address.port, 513);
  EXPECT_EQ(parsed.choice->ssh.user, "");
  EXPECT_FALSE(parse_backend_value("rlogin:").choice);

  RloginServer server;
  std::string error;
  auto line = open_line_value(loop, "rlogin:127.0.0.1:" + std::to_string(server.port()), error);
  ASSERT_TRUE(line) << error;
  read_until(loop, *line, "\r\n");
  EXPECT_EQ(server.opening().remote_user, local_login_name());

  std::string refused;
  EXPECT_FALSE(open_line_value(
      loop, "rlogin:127.0.0.1:" + std::to_string(zoka_test::unused_tcp_port()), refused));
  EXPECT_EQ(refused, "connexion refusée");
}

// Logged off by the server: the line says nothing itself (the program
// does), then ALT-G's call_again logs in anew: the opening again, the
// server's NUL kept out again, the window told again when asked.
TEST_F(RloginLineTest, ACallTheServerEndedIsPlacedAgainWithItsOpening) {
  RloginServer server;
  std::string error;
  auto line = open_line_value(loop, "rlogin:jo@127.0.0.1:" + std::to_string(server.port()), error);
  ASSERT_TRUE(line) << error;
  ASSERT_TRUE(line->calls_again());
  line->set_modem_outputs(true, true);
  EXPECT_EQ(read_until(loop, *line, "Bonjour jo\r\n"), "Bonjour jo\r\n");
  ASSERT_TRUE(pump_until(loop, [&] { return server.windows().size() == 1; }));
  send_all(loop, *line, std::string(RloginServer::kLogOff));
  EXPECT_EQ(read_until(loop, *line, "bye\r"), "bye\r");
  ASSERT_TRUE(pump_until(loop, [&] { return !line->modem_inputs().dcd; }));
  EXPECT_EQ(line->describe(), "rlogin:jo@127.0.0.1:" + std::to_string(server.port()));

  line->call_again();
  const std::string again = read_until(loop, *line, "Bonjour jo\r\n");
  EXPECT_NE(again.find("\r\nCONNECT\r\nBonjour jo\r\n"), std::string::npos) << again;
  EXPECT_TRUE(line->modem_inputs().dcd);
  EXPECT_EQ(server.opening().remote_user, "jo");
  EXPECT_EQ(server.opening().terminal, "ansi/38400");
  ASSERT_TRUE(pump_until(loop, [&] { return server.windows().size() == 2; }));
  send_all(loop, *line, "dir\r");
  EXPECT_EQ(read_until(loop, *line, "dir\r"), "dir\r");
}

}  // namespace
}  // namespace host
