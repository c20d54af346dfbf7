// The built-in modem dialing ssh:, ws://, rlogin: and tcp: lines, typed
// after ATD or through the phonebook: CONNECT, the data, NO CARRIER at the
// end, and every refusal of the call as a result word with its reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "host/net/ssh_host_key.h"
#include "modem_fixture.h"
#include "pc/host_window.h"
#include "support/rlogin_server.h"
#include "support/ssh_server.h"
#include "support/stream_peer.h"
#include "support/telnet_server.h"
#include "support/ws_server.h"

namespace host {
namespace {

class ModemLineDial : public testing::ModemFixture {
 protected:
  ~ModemLineDial() override {
    if (!phonebook_.empty()) unlink(phonebook_.c_str());
  }
  void use_phonebook(const std::string& text) {
    char path[] = "/tmp/zoka-phonebook-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    phonebook_ = path;
    std::ofstream(phonebook_) << text;
    setenv("ZOKA_PHONEBOOK", path, 1);
  }

  // Each number dialed answers its word, the reason kept, no carrier.
  struct Refusal {
    const char* number;
    const char* word;
    std::string reason;
  };
  void expect_refusals(const std::vector<Refusal>& cases) {
    type("ATE0\r");
    for (const Refusal& c : cases) {
      take();
      type(std::string("ATDT") + c.number + "\r");
      EXPECT_TRUE(wait_for(std::string(c.word) + "\r\n", 60'000)) << c.number << ": " << received;
      EXPECT_NE(modem.call_failure().find(c.reason), std::string::npos)
          << c.number << ": " << modem.call_failure();
      EXPECT_FALSE(dcd());
    }
  }

  std::string phonebook_;
};

TEST_F(ModemLineDial, WebSocketThroughThePhonebookShowsThePageThenNoCarrier) {
  zoka_test::WsServer server;
  if (!server.unavailable().empty()) GTEST_SKIP() << server.unavailable();
  use_phonebook("3615 " + server.base_url() + "/page\n");
  type("ATE0\r");
  take();
  type("ATDT3615\r");
  ASSERT_TRUE(wait_for("NO CARRIER\r\n", 60'000)) << received;
  // The server's close comes after its last bytes.
  EXPECT_EQ(take(),
            std::string("\r\nCONNECT 1200\r\n") + zoka_test::kWsTestPage + "fin\r\nNO CARRIER\r\n");
  EXPECT_FALSE(dcd());
  EXPECT_EQ(modem.call_failure(), "");
}

TEST_F(ModemLineDial, SshTypedAfterAtdConnectsAndDtrHangsUp) {
  zoka_test::SshServer server;
  if (!server.unavailable().empty()) GTEST_SKIP() << server.unavailable();
  setenv("HOME", server.home().c_str(), 1);
  unsetenv("SSH_AUTH_SOCK");
  server.trust_real_key();
  modem.set_modem_outputs(true, true);
  type("ATE0\r");
  take();
  type("ATD ssh:127.0.0.1:" + std::to_string(server.port()) + "\r");
  ASSERT_TRUE(wait_for("Votre nom ? ", 60'000)) << received;
  EXPECT_NE(received.find("CONNECT"), std::string::npos);
  EXPECT_TRUE(dcd());
  modem.set_modem_outputs(false, true);
  EXPECT_TRUE(wait_for("NO CARRIER\r\n")) << received;
  EXPECT_FALSE(dcd());
}

TEST_F(ModemLineDial, RefusedCallsAnswerWithAResultWordAndSayWhy) {
  zoka_test::SshServer ssh;
  if (!ssh.unavailable().empty()) GTEST_SKIP() << ssh.unavailable();
  zoka_test::TestCertificate self_signed("127.0.0.1");
  ASSERT_TRUE(self_signed.ok());
  zoka_test::WsServer wss(self_signed.certificate(), self_signed.key());
  if (!wss.unavailable().empty()) GTEST_SKIP() << wss.unavailable();
  setenv("HOME", ssh.home().c_str(), 1);
  unsetenv("SSH_AUTH_SOCK");
  unsetenv(kSshAcceptVariable);
  ssh.trust_other_key();
  const std::string nobody = std::to_string(zoka_test::unused_tcp_port());
  use_phonebook("1 ssh:127.0.0.1:" + std::to_string(ssh.port()) + "\n2 " + wss.base_url() +
                "/page\n3 ws://127.0.0.1:" + nobody + "/\n4 ssh:bad!user@host\n");
  expect_refusals({
      {"1", "NO CARRIER", "clé d'hôte CHANGÉE " + ssh.fingerprint()},
      {"2", "NO CARRIER", "certificat refusé : self-signed certificate"},
      {"3", "BUSY", "ws://127.0.0.1:" + nobody + "/: connexion refusée"},
      {"4", "NO CARRIER", "adresse SSH mal formée"},
  });
}

// The user names and the terminal go out in the opening, the server's NUL
// stays out of the data, the window is told when asked; the server's
// log-off is NO CARRIER.
TEST_F(ModemLineDial, RloginThroughThePhonebookLogsInAndEndsWithNoCarrier) {
  pc::set_server_rows_source([] { return 24; });
  zoka_test::RloginServer server;
  use_phonebook("513 rlogin:jo@127.0.0.1:" + std::to_string(server.port()) + " | Mon rlogin\n");
  modem.set_modem_outputs(true, true);
  type("ATE0\r");
  take();
  type("ATDT mon rlogin\r");
  ASSERT_TRUE(wait_for("Bonjour jo\r\n", 20'000)) << received;
  EXPECT_EQ(take(), "\r\nCONNECT 1200\r\nBonjour jo\r\n");
  EXPECT_TRUE(dcd());
  EXPECT_EQ(server.opening().remote_user, "jo");
  EXPECT_EQ(server.opening().terminal, "ansi/38400");
  EXPECT_TRUE(run_until([&] { return !server.windows().empty(); }, 20'000));
  type(std::string(zoka_test::RloginServer::kLogOff));
  ASSERT_TRUE(wait_for("NO CARRIER\r\n", 20'000)) << received;
  EXPECT_EQ(take(), "bye\r\r\nNO CARRIER\r\n");
  EXPECT_FALSE(dcd());
  pc::set_server_rows_source(nullptr);
}

// Raw bytes both ways: what telnet would take for a command (FFh) passes
// as it is; DTR dropped hangs up.
TEST_F(ModemLineDial, TcpTypedAfterAtdCarriesRawBytes) {
  zoka_test::StreamPeer peer;
  const std::string raw("\xff\xfb\x01 brut \xff", 9);
  modem.set_modem_outputs(true, true);
  type("ATE0\r");
  take();
  type("ATD tcp:" + peer.address() + "\r");
  ASSERT_TRUE(wait_for("CONNECT 1200\r\n", 20'000)) << received;
  EXPECT_TRUE(dcd());
  take();
  peer.send(raw);
  ASSERT_TRUE(wait_for(raw, 20'000)) << received;
  type("\xff\x01");
  EXPECT_TRUE(run_until([&] { return peer.received() == "\xff\x01"; }, 20'000)) << peer.received();
  modem.set_modem_outputs(false, true);
  EXPECT_TRUE(wait_for("NO CARRIER\r\n")) << received;
  EXPECT_FALSE(dcd());
}

TEST_F(ModemLineDial, RloginAndTcpRefusalsSayWhy) {
  const std::string nobody = "127.0.0.1:" + std::to_string(zoka_test::unused_tcp_port());
  use_phonebook("1 rlogin:" + nobody + "\n2 tcp:" + nobody + "\n3 tcp:host.example.org\n" +
                "4 rlogin:bad!user@host\n");
  expect_refusals({
      {"1", "BUSY", "rlogin:" + nobody + ": connexion refusée"},
      {"2", "BUSY", "tcp:" + nobody + ": connexion refusée"},
      {"3", "NO CARRIER", "adresse TCP mal formée (tcp:HÔTE:PORT)"},
      {"4", "NO CARRIER", "adresse rlogin mal formée"},
  });
}

}  // namespace
}  // namespace host
