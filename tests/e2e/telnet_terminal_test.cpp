// The built program on a telnet line to a loopback server that asks for
// the terminal type and the window size, as BBS software does: the size
// is told again when the row mode changes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/telnet_server.h"
#include "support/tmux_session.h"

namespace {

using zoka_test::TelnetServer;
using zoka_test::TmuxSession;

constexpr uint8_t kTerminalType = 24, kWindowSize = 31;

std::string window(int rows) {
  return std::string{0, 80, 0, static_cast<char>(rows)};
}

// Waits (real time) until the server's latest report of `option` is
// `payload`.
bool wait_for_report(const TelnetServer& server, uint8_t option, const std::string& payload) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (size_t seen = 0;;) {
    std::string latest;
    bool found = false;
    const auto reports = server.subnegotiations();
    for (const auto& report : reports) {
      if (report.option != option) continue;
      latest = report.payload;
      found = true;
    }
    if (found && latest == payload) return true;
    seen = reports.size();
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::milliseconds(0)) return false;
    server.wait_for_subnegotiations(seen + 1,
                                    std::chrono::duration_cast<std::chrono::milliseconds>(left));
  }
}

TEST(TelnetTerminalInTmux, TerminalTypeAndWindowSizeFollowTheRowMode) {
  TelnetServer server({.ask_window = true, .greeting = "Bienvenue\r\n"});
  TmuxSession session(zoka_test::zoka_binary(), {"ZOKA_COM3=telnet:" + server.address()}, 80, 51);
  ASSERT_TRUE(session.wait_for("Bienvenue")) << session.capture();
  EXPECT_TRUE(wait_for_report(server, kTerminalType, std::string(1, '\0') + "ANSI"));
  // 25 rows less the status line.
  EXPECT_TRUE(wait_for_report(server, kWindowSize, window(24)));

  session.type("\x1bw");  // ALT-W: 50 rows
  EXPECT_TRUE(wait_for_report(server, kWindowSize, window(49))) << session.capture();
  session.type("\x1bw");
  EXPECT_TRUE(wait_for_report(server, kWindowSize, window(24))) << session.capture();
}

// BBS software asks the terminal type once, as soon as the client agrees
// to tell it: a line called from the command line is connected before the
// emulation is chosen, and its first answer must still name the emulation
// the session starts in.
TEST(TelnetTerminalInTmux, FirstTerminalTypeNamesTheStartEmulation) {
  struct Case {
    std::string option, type;
  };
  for (const Case& c : {Case{"", "ANSI"}, Case{"--tty ", "DUMB"}, Case{"--videotex ", "MINITEL"},
                        Case{"--qnx ", "QNX"}}) {
    SCOPED_TRACE(c.type);
    TelnetServer server({.ask_window = true, .greeting = "Bienvenue\r\n"});
    TmuxSession session(zoka_test::zoka_binary() + " " + c.option + "telnet://" + server.address());
    ASSERT_TRUE(server.wait_for_subnegotiations(1));
    std::string first;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (first.empty() && std::chrono::steady_clock::now() < deadline) {
      const auto reports = server.subnegotiations();
      for (const auto& report : reports)
        if (report.option == kTerminalType) {
          first = report.payload;
          break;
        }
      if (first.empty()) server.wait_for_subnegotiations(reports.size() + 1);
    }
    EXPECT_EQ(first, std::string(1, '\0') + c.type) << session.capture();
  }
}

}  // namespace
