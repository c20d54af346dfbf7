// The built program in a real terminal, as a user runs it: the built-in
// modem dials a loopback telnet server typed as an AT command, and what the
// server echoes shows on the screen.
#include <gtest/gtest.h>

#include "support/telnet_server.h"
#include "support/tmux_session.h"

namespace {

using zoka_test::TelnetServer;
using zoka_test::TmuxSession;

TEST(ModemDialInTmux, TypedAtCommandDialsAndTheEchoShows) {
  zoka_test::TelnetServerOptions options;
  options.greeting = "Bienvenue sur le serveur de test\r\n";
  TelnetServer server(options);
  TmuxSession session(zoka_test::zoka_binary(), {"ZOKA_COM3=modem"});
  ASSERT_TRUE(session.wait_for("ALT-Z")) << session.capture();

  session.type("ATDT" + server.address() + "\r");
  ASSERT_TRUE(session.wait_for("CONNECT")) << session.capture();
  ASSERT_TRUE(session.wait_for("Bienvenue sur le serveur")) << session.capture();

  session.type("echo-marker-42\r");
  EXPECT_TRUE(server.wait_for_received("echo-marker-42"));
  // Local echo is off: the text on screen is the server's echo.
  EXPECT_TRUE(session.wait_for("echo-marker-42")) << session.capture();
}

}  // namespace
