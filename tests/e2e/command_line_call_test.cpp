// The built program given an address on its command line, as other BBS
// terminals are started: it calls it at once, sends no modem set-up down
// the line, and starts in the emulation asked for.
#include <gtest/gtest.h>

#include "support/rlogin_server.h"
#include "support/telnet_server.h"
#include "support/tmux_session.h"
#include "support/ws_server.h"

namespace {

using zoka_test::TmuxSession;

TEST(CommandLineCallInTmux, TelnetAddressIsCalledWithoutModemSetUp) {
  zoka_test::TelnetServer server({.greeting = "Bienvenue\r\n"});
  for (const std::string& address :
       {"telnet://127.0.0.1:" + std::to_string(server.port()) + "/", server.address()}) {
    SCOPED_TRACE(address);
    const int before = server.connections();
    TmuxSession session(zoka_test::zoka_binary() + " " + address);
    ASSERT_TRUE(session.wait_for("Bienvenue")) << session.capture();
    ASSERT_TRUE(server.wait_for_connection(before + 1));
    session.type("abc\r");
    ASSERT_TRUE(server.wait_for_received("abc\r")) << session.capture();
    EXPECT_EQ(server.received().find("AT"), std::string::npos) << server.received();
  }
}

TEST(CommandLineCallInTmux, RloginLogsTheUserInAndTellsTheWindow) {
  zoka_test::RloginServer server;
  TmuxSession session(zoka_test::zoka_binary() +
                      " rlogin://jo@127.0.0.1:" + std::to_string(server.port()));
  ASSERT_TRUE(session.wait_for("Bonjour jo")) << session.capture();
  EXPECT_EQ(server.opening().terminal, "ansi/38400");
  ASSERT_TRUE(server.wait_for([&] { return !server.windows().empty(); }));
  EXPECT_EQ(server.windows().back().rows, 24);
  EXPECT_EQ(server.windows().back().columns, 80);
  session.type("hello\r");
  EXPECT_TRUE(server.wait_for([&] { return server.received() == "hello\r"; })) << server.received();
  EXPECT_TRUE(session.wait_for("hello")) << session.capture();
}

TEST(CommandLineCallInTmux, RloginOpeningNamesTheEmulationAskedFor) {
  for (const auto& [option, terminal] :
       {std::pair{"--tty", "dumb/38400"}, std::pair{"--qnx", "qnx/38400"}}) {
    SCOPED_TRACE(option);
    zoka_test::RloginServer server;
    TmuxSession session(zoka_test::zoka_binary() + " " + option +
                        " rlogin://jo@127.0.0.1:" + std::to_string(server.port()));
    ASSERT_TRUE(session.wait_for("Bonjour jo")) << session.capture();
    EXPECT_EQ(server.opening().terminal, terminal);
  }
}

TEST(CommandLineCallInTmux, WebSocketGatewayInVideotex) {
  zoka_test::WsServer server;
  if (!server.unavailable().empty()) GTEST_SKIP() << server.unavailable();
  TmuxSession session(zoka_test::zoka_binary() + " --videotex " + server.base_url() + "/page");
  ASSERT_TRUE(session.wait_for("ZOKA TEST")) << session.capture();
  // The page's own positioning codes, not glyphs of the ANSI emulator.
  EXPECT_EQ(session.capture().find("AAZOKA"), std::string::npos) << session.capture();
}

// The server's close is said on the Minitel page in rows of text, not as
// the CP437 pictures of CR and LF.
TEST(CommandLineCallInTmux, VideotexPageSaysTheServersCloseInRows) {
  zoka_test::WsServer server;
  if (!server.unavailable().empty()) GTEST_SKIP() << server.unavailable();
  TmuxSession session(zoka_test::zoka_binary() + " --videotex " + server.base_url() + "/page");
  ASSERT_TRUE(session.wait_for("CONNEXION FERMEE PAR LE SERVEUR")) << session.capture();
  const std::string screen = session.capture();
  EXPECT_EQ(screen.find("\u266A"), std::string::npos) << screen;  // CR's glyph
  EXPECT_EQ(screen.find("\u25D9"), std::string::npos) << screen;  // LF's glyph
  // "fin", the last the server sent, stays on a row of its own before it.
  EXPECT_EQ(screen.find("finCONNEXION"), std::string::npos) << screen;
}

}  // namespace
