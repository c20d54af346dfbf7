// The dialing directory in a real terminal, as a user calls from it: the
// program's own copy has two entries whose numbers the built-in modem's
// phonebook sends to a loopback BBS, one of them busy twice first.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "config/config_block.h"
#include "support/program_copy.h"
#include "support/telnet_server.h"
#include "support/tmux_session.h"

namespace {

using zoka_test::ProgramCopy;
using zoka_test::set_directory_entry;
using zoka_test::TelnetServer;
using zoka_test::TmuxSession;

TEST(DirectoryDialInTmux, BusyTwiceThenConnectedThenAnAnsiEntry) {
  TelnetServer server({.greeting = "\x1b[1;33mBienvenue sur le BBS\x1b[0m\r\n"});
  ProgramCopy program([](ConfigBlock& b) {
    set_directory_entry(b, 0, "BBS annuaire", "01 45 00 01", 1);
    set_directory_entry(b, 1, "BBS occupe", "01 45 00 02", 0);
    b.start_terminal = 0;
    b.redial_pause = 2;
  });
  ASSERT_TRUE(program.ok());
  const std::string phonebook = program.dir() + "/phonebook";
  {
    std::ofstream book(phonebook);
    book << "01 45 00 01 " << server.address() << "\n"
         << "01 45 00 02 busy,busy," << server.address() << "\n";
  }
  TmuxSession session(program.path(), {"ZOKA_COM3=modem", "ZOKA_PHONEBOOK=" + phonebook});
  ASSERT_TRUE(session.wait_for("ALT-Z")) << session.capture();
  session.press("M-d");
  ASSERT_TRUE(session.wait_for("Petit répertoire téléphonique")) << session.capture();
  ASSERT_TRUE(session.wait_for("BBS occupe")) << session.capture();

  session.type("2");
  ASSERT_TRUE(session.wait_for("Appel de BBS occupe en cours...")) << session.capture();
  ASSERT_TRUE(session.wait_for("C'est occupé.")) << session.capture();
  ASSERT_TRUE(session.wait_for("Essais : 2")) << session.capture();
  ASSERT_TRUE(session.wait_for("Recycle:")) << session.capture();
  // The third attempt connects at once over the loopback: its window is
  // too short-lived to read, the BBS's greeting is not.
  ASSERT_TRUE(session.wait_for("Bienvenue sur le BBS", std::chrono::seconds(15)))
      << session.capture();
  EXPECT_TRUE(server.wait_for_connection());
  // The TTY emulation of that entry shows the colour codes as they came.
  EXPECT_TRUE(session.wait_for("[1;33m")) << session.capture();

  session.press("M-h");
  session.press("M-d");
  ASSERT_TRUE(session.wait_for("BBS annuaire")) << session.capture();
  session.type("1");
  EXPECT_TRUE(server.wait_for_connection(2));
  ASSERT_TRUE(session.wait_for("ANSI")) << session.capture();
  EXPECT_TRUE(session.wait_for("Bienvenue sur le BBS")) << session.capture();
}

}  // namespace
