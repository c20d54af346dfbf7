// The dialing directory calling WebSocket lines through the phonebook, in
// a real terminal: a Videotex entry shows the page the loopback server
// sends; an entry whose server has a certificate nobody trusts is refused,
// and the call-progress window says why.
#include <gtest/gtest.h>

#include <fstream>

#include "support/program_copy.h"
#include "support/tmux_session.h"
#include "support/ws_server.h"

namespace {

using zoka_test::set_directory_entry;

TEST(DirectoryLineDialInTmux, VideotexPageOverWebSocketAndARefusedCertificate) {
  zoka_test::WsServer plain;
  if (!plain.unavailable().empty()) GTEST_SKIP() << plain.unavailable();
  zoka_test::TestCertificate self_signed("127.0.0.1");
  ASSERT_TRUE(self_signed.ok());
  zoka_test::WsServer untrusted(self_signed.certificate(), self_signed.key());
  zoka_test::ProgramCopy program([](ConfigBlock& b) {
    set_directory_entry(b, 0, "Minitel WS", "3613", 2);
    set_directory_entry(b, 1, "Minitel WSS", "3614", 2);
    b.start_terminal = 0;
  });
  ASSERT_TRUE(program.ok());
  const std::string phonebook = program.dir() + "/phonebook";
  std::ofstream(phonebook) << "3613 " << plain.base_url() << "/page\n"
                           << "3614 " << untrusted.base_url() << "/page\n";
  zoka_test::TmuxSession session(program.path(),
                                 {"ZOKA_COM3=modem", "ZOKA_PHONEBOOK=" + phonebook});
  ASSERT_TRUE(session.wait_for("ALT-Z")) << session.capture();

  session.press("M-d");
  ASSERT_TRUE(session.wait_for("Minitel WSS")) << session.capture();
  session.type("2");
  EXPECT_TRUE(session.wait_for("certificat refusé")) << session.capture();
  session.press("Escape");

  session.press("M-d");
  ASSERT_TRUE(session.wait_for("Minitel WS")) << session.capture();
  session.type("1");
  EXPECT_TRUE(session.wait_for("ZOKA TEST")) << session.capture();
  EXPECT_TRUE(session.wait_for("fin")) << session.capture();
}

}  // namespace
