// The built-in modem dialing ssh: and ws:// lines, typed after ATD or
// through the phonebook: CONNECT, the data, NO CARRIER at the end, and
// every refusal of the call as a result word with its reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "host/net/ssh_host_key.h"
#include "modem_fixture.h"
#include "support/ssh_server.h"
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
  struct Case {
    const char* number;
    const char* word;
    std::string reason;
  } cases[] = {
      {"1", "NO CARRIER", "clé d'hôte CHANGÉE " + ssh.fingerprint()},
      {"2", "NO CARRIER", "certificat refusé : self-signed certificate"},
      {"3", "BUSY", "ws://127.0.0.1:" + nobody + "/: connexion refusée"},
      {"4", "NO CARRIER", "adresse SSH mal formée"},
  };
  type("ATE0\r");
  for (const Case& c : cases) {
    take();
    type(std::string("ATDT") + c.number + "\r");
    EXPECT_TRUE(wait_for(std::string(c.word) + "\r\n", 60'000)) << c.number << ": " << received;
    EXPECT_NE(modem.call_failure().find(c.reason), std::string::npos)
        << c.number << ": " << modem.call_failure();
    EXPECT_FALSE(dcd());
  }
}

}  // namespace
}  // namespace host
