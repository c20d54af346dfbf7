// The built program on a ws:// line to a real WebSocket server on
// loopback: the page it sends shows on the screen.
#include <gtest/gtest.h>

#include "support/tmux_session.h"
#include "support/ws_server.h"

namespace {

TEST(WsLineInTmux, PageFromTheServerShows) {
  zoka_test::WsServer server;
  if (!server.unavailable().empty()) GTEST_SKIP() << server.unavailable();
  zoka_test::TmuxSession session(zoka_test::zoka_binary(),
                                 {"ZOKA_COM3=" + server.base_url() + "/page"});
  // Shown by the ANSI emulator the program starts with.
  EXPECT_TRUE(session.wait_for("ZOKA")) << session.capture();
  EXPECT_TRUE(session.wait_for("fin")) << session.capture();
}

}  // namespace
