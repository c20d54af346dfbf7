// Two copies of the built program call each other: one answers on
// listen:, the other dials it with tcp:; what each types shows on the
// other's screen.
#include <gtest/gtest.h>

#include "support/telnet_server.h"
#include "support/tmux_session.h"

namespace {

using zoka_test::TmuxSession;

TEST(ListenLineInTmux, TwoCopiesCallEachOther) {
  const std::string port = std::to_string(zoka_test::unused_tcp_port());
  TmuxSession answering(zoka_test::zoka_binary(), {"ZOKA_COM3=listen:" + port});
  ASSERT_TRUE(answering.wait_for("ALT-Z")) << answering.capture();
  TmuxSession calling(zoka_test::zoka_binary(), {"ZOKA_COM3=tcp:127.0.0.1:" + port});
  ASSERT_TRUE(calling.wait_for("ALT-Z")) << calling.capture();

  calling.type("appel-du-premier");
  EXPECT_TRUE(answering.wait_for("appel-du-premier")) << answering.capture();
  answering.type("reponse-du-second");
  EXPECT_TRUE(calling.wait_for("reponse-du-second")) << calling.capture();
}

}  // namespace
