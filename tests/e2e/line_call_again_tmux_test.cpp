// A telnet: line opened at start, in a real terminal: the server closing it
// is said on the screen and on the status line, ALT-G calls the same line
// again, ALT-H hangs up and an ATD line typed then calls it once more, as
// does the dialing directory's dial; an rlogin: line logged off by its
// server is called again the same way and logs in anew.
#include <gtest/gtest.h>

#include <string>

#include "support/rlogin_server.h"
#include "support/telnet_server.h"
#include "support/tmux_session.h"

namespace {

using zoka_test::TelnetServer;
using zoka_test::TmuxSession;

int count_of(const std::string& text, const std::string& needle) {
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++count;
  return count;
}

TEST(LineCallAgainInTmux, AClosedLineSaysSoAndIsCalledAgain) {
  TelnetServer server({.greeting = "Bienvenue sur le serveur\r\n"});
  TmuxSession session(zoka_test::zoka_binary(),
                      {"ZOKA_COM3=telnet:" + server.address(), "ZOKA_AUDIO=off"});
  ASSERT_TRUE(session.wait_for("Bienvenue sur le serveur")) << session.capture();
  ASSERT_TRUE(server.wait_for_connection());
  EXPECT_TRUE(session.wait_for("Aide:ALT-Z")) << session.capture();

  server.disconnect();
  ASSERT_TRUE(session.wait_for("CONNEXION FERMEE PAR LE SERVEUR (telnet:" + server.address() + ")"))
      << session.capture();
  EXPECT_TRUE(session.wait_for("Rappel:ALT-G")) << session.capture();

  session.press("M-g");
  ASSERT_TRUE(server.wait_for_connection(2)) << session.capture();
  ASSERT_TRUE(session.wait_for("CONNECT")) << session.capture();
  ASSERT_TRUE(session.wait_for_pane([](const std::string& pane) {
    return count_of(pane, "Bienvenue sur le serveur") == 2;
  })) << session.capture();
  EXPECT_TRUE(session.wait_for("Aide:ALT-Z")) << session.capture();
  session.type("bonjour");
  EXPECT_TRUE(server.wait_for_received("bonjour"));

  session.press("M-h");
  ASSERT_TRUE(session.wait_for("CONNEXION RACCROCHEE")) << session.capture();
  session.type("ATD\r");
  ASSERT_TRUE(server.wait_for_connection(3)) << session.capture();

  // The dialing directory's dial reaches the same line too.
  ASSERT_TRUE(session.wait_for("Aide:ALT-Z")) << session.capture();
  session.press("M-h");
  ASSERT_TRUE(session.wait_for("Rappel:ALT-G")) << session.capture();
  session.press("M-d");
  ASSERT_TRUE(session.wait_for("Appel Manuel")) << session.capture();
  session.type("1");
  EXPECT_TRUE(server.wait_for_connection(4)) << session.capture();
}

TEST(LineCallAgainInTmux, AnRloginLineLoggedOffIsCalledAgain) {
  zoka_test::RloginServer server;
  const std::string line = "rlogin:jo@127.0.0.1:" + std::to_string(server.port());
  TmuxSession session(zoka_test::zoka_binary(), {"ZOKA_COM3=" + line, "ZOKA_AUDIO=off"});
  ASSERT_TRUE(session.wait_for("Bonjour jo")) << session.capture();
  ASSERT_TRUE(session.wait_for("Aide:ALT-Z")) << session.capture();

  session.type("bye");
  session.press("Enter");
  ASSERT_TRUE(session.wait_for("CONNEXION FERMEE PAR LE SERVEUR (" + line + ")"))
      << session.capture();
  EXPECT_TRUE(session.wait_for("Rappel:ALT-G")) << session.capture();

  session.press("M-g");
  ASSERT_TRUE(session.wait_for_pane([](const std::string& pane) {
    return count_of(pane, "Bonjour jo") == 2;
  })) << session.capture();
  EXPECT_TRUE(session.wait_for("Aide:ALT-Z")) << session.capture();
  EXPECT_EQ(server.opening().terminal, "ansi/38400");
}

}  // namespace
