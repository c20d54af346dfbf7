// ssh: against a real sshd on loopback: the shell with its pty, carrier
// until the channel closes, and every refusal of the host key check.
#include "host/line/ssh_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "host/clock.h"
#include "host/net/ssh_host_key.h"
#include "host/net/ssh_library.h"
#include "host/shared_library.h"
#include "line_test_util.h"
#include "pc/host_window.h"
#include "pc/line_question.h"
#include "support/ssh_server.h"
#include "support/telnet_server.h"

namespace host {
namespace {

using testing::pump_until;
using testing::read_until;
using testing::send_all;

class SshLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server.unavailable().empty()) GTEST_SKIP() << server.unavailable();
    setenv("HOME", server.home().c_str(), 1);
    unsetenv("SSH_AUTH_SOCK");
    unsetenv(kSshAcceptVariable);
  }
  void TearDown() override { unsetenv(kSshAcceptVariable); }

  SshTarget target() const { return {"", {"127.0.0.1", server.port()}}; }
  // "" or the refusal.
  std::string call(SshLine& line) { return wait_for_call(loop, line, 20'000'000); }
  // The server's shell starts after the call: on a loaded machine sshd
  // takes seconds to spawn it.
  std::string shell_text_until(SshLine& line, const std::string& text) {
    return read_until(loop, line, text, 20'000);
  }

  zoka_test::SshServer server;
  RealClock clock;
  EventLoop loop{clock};
};

TEST_F(SshLineTest, ShellWithAnsiPtyAndCarrierUntilTheChannelCloses) {
  server.trust_real_key();
  SshLine line(loop, target(), false);
  EXPECT_FALSE(line.modem_inputs().dcd);
  ASSERT_EQ(call(line), "");
  EXPECT_TRUE(line.modem_inputs().dcd);
  const std::string banner = shell_text_until(line, "Votre nom ? ");
  EXPECT_NE(banner.find("Bienvenue sur le BBS de test"), std::string::npos) << banner;
  // 24 rows until the program says otherwise: an 80x25 screen less the
  // status line.
  EXPECT_NE(banner.find("TERM=ansi TAILLE=24 80"), std::string::npos) << banner;

  send_all(loop, line, "Alice\r");
  EXPECT_NE(shell_text_until(line, "Au revoir Alice").find("Au revoir Alice"), std::string::npos);
  EXPECT_TRUE(pump_until(loop, [&] { return !line.modem_inputs().dcd; }));
  const uint8_t byte = 'x';
  EXPECT_EQ(line.write(&byte, 1), 1u);  // a dead wire neither blocks nor fails
}

int rows_the_program_gives = 24;

// The pty has the rows the server may use, and follows when they change
// (the status line shown or hidden, another row mode) without waiting for
// the next bytes.
TEST_F(SshLineTest, PtyHasTheRowsTheServerMayUseAndFollowsThem) {
  server.trust_real_key();
  rows_the_program_gives = 49;
  pc::set_server_rows_source([] { return rows_the_program_gives; });
  SshLine line(loop, target(), false);
  ASSERT_EQ(call(line), "");
  const std::string banner = shell_text_until(line, "Votre nom ? ");
  EXPECT_NE(banner.find("TAILLE=49 80"), std::string::npos) << banner;
  rows_the_program_gives = 24;
  loop.run_once(loop.now_us());
  send_all(loop, line, "Alice\r");
  const std::string goodbye = shell_text_until(line, ")");
  EXPECT_NE(goodbye.find("Au revoir Alice (TAILLE=24 80)"), std::string::npos) << goodbye;
  pc::set_server_rows_source(nullptr);
}

TEST_F(SshLineTest, UnknownKeyIsRefusedWithItsFingerprintUntilAccepted) {
  ASSERT_FALSE(server.fingerprint().empty());
  {
    SshLine line(loop, target(), false);
    const std::string refusal = call(line);
    EXPECT_NE(refusal.find("clé d'hôte inconnue " + server.fingerprint()), std::string::npos)
        << refusal;
    EXPECT_NE(refusal.find("ZOKA_SSH_ACCEPT=" + server.fingerprint()), std::string::npos)
        << refusal;
    EXPECT_EQ(refusal.find('\n'), std::string::npos);
    EXPECT_FALSE(line.modem_inputs().dcd);
  }
  EXPECT_EQ(server.known_hosts(), "");

  setenv(kSshAcceptVariable, server.fingerprint().c_str(), 1);
  {
    SshLine line(loop, target(), false);
    ASSERT_EQ(call(line), "");
  }
  unsetenv(kSshAcceptVariable);
  EXPECT_NE(server.known_hosts().find("[127.0.0.1]:" + std::to_string(server.port())),
            std::string::npos);
  SshLine again(loop, target(), false);  // known now, without the variable
  EXPECT_EQ(call(again), "");
}

// The program answers questions: the unknown key is asked about, with its
// type and fingerprint; N refuses it, O writes it and the call goes on.
TEST_F(SshLineTest, AnUnknownKeyIsAskedInTheProgramAndWrittenOnlyOnYes) {
  pc::set_line_questions_answered(true);
  for (const bool yes : {false, true}) {
    SshLine line(loop, target(), false);
    bool done = false;
    CallOutcome outcome;
    line.place_call([&](const CallOutcome& o) {
      outcome = o;
      done = true;
    });
    ASSERT_TRUE(pump_until(
        loop, [] { return pc::pending_line_question() != nullptr; }, 20'000));
    const pc::LineQuestion& question = *pc::pending_line_question();
    EXPECT_EQ(question.title, "Clé d'hôte inconnue");
    EXPECT_EQ(question.prompt, "accepter ? (O/N)");
    EXPECT_FALSE(question.secret);
    std::string shown;
    for (const std::string& text : question.lines) shown += text + "\n";
    EXPECT_NE(shown.find("ssh-"), std::string::npos) << shown;
    EXPECT_NE(shown.find(server.fingerprint()), std::string::npos) << shown;
    EXPECT_EQ(server.known_hosts(), "");
    std::string nothing;
    pc::answer_line_question(yes, nothing);
    ASSERT_TRUE(pump_until(
        loop, [&] { return done; }, 20'000));
    EXPECT_EQ(outcome.ok(), yes) << outcome.reason;
    EXPECT_EQ(server.known_hosts().empty(), !yes);
  }
  pc::set_line_questions_answered(false);
}

TEST_F(SshLineTest, ChangedKeyIsRefusedAndAnotherFingerprintDoesNotAcceptIt) {
  server.trust_other_key();
  // Even when the program could be asked: a changed key is not a question.
  pc::set_line_questions_answered(true);
  for (const char* accepted : {"", "SHA256:not-this-one"}) {
    setenv(kSshAcceptVariable, accepted, 1);
    SshLine line(loop, target(), false);
    const std::string refusal = call(line);
    EXPECT_EQ(pc::pending_line_question(), nullptr);
    EXPECT_NE(refusal.find("clé d'hôte CHANGÉE " + server.fingerprint()), std::string::npos)
        << refusal;
    EXPECT_NE(refusal.find("ZOKA_SSH_ACCEPT="), std::string::npos) << refusal;
  }
  pc::set_line_questions_answered(false);
}

TEST_F(SshLineTest, RefusalsOfTheCallSayWhy) {
  server.trust_real_key();
  server.remove_client_key();
  SshLine no_key(loop, target(), false);
  EXPECT_NE(call(no_key).find("ni l'agent ni les clés"), std::string::npos);

  SshLine nobody(loop, {"", {"127.0.0.1", zoka_test::unused_tcp_port()}}, false);
  EXPECT_EQ(call(nobody), "connexion refusée");
}

// A read of one stream takes in every packet that has come, for either
// stream. Here the server's second packet reaches the socket just before
// the line reads the (empty) error stream: that read takes it in for the
// output stream, and nothing is left on the socket to say it is there.
// It must still reach the line at once, not wait for the server's next
// bytes (the end of a stream was held back that way). The server sends
// its second packet when the test writes a byte into a FIFO it reads.
struct PacketBetweenReads {
  decltype(&::ssh_channel_read_nonblocking) read = nullptr;
  decltype(&::ssh_channel_get_session) session_of = nullptr;
  decltype(&::ssh_get_fd) fd_of = nullptr;
  int go = -1;  // the FIFO the server waits on
  bool first_read = false;
  bool second_asked = false;
  bool second_on_socket = false;
};
PacketBetweenReads between;

int read_with_a_packet_between(ssh_channel channel, void* dest, uint32_t count, int is_stderr) {
  if (is_stderr && between.first_read && !between.second_asked) {
    between.second_asked = true;
    const char go = 'x';
    if (write(between.go, &go, 1) == 1) {
      pollfd ready{between.fd_of(between.session_of(channel)), POLLIN, 0};
      between.second_on_socket = poll(&ready, 1, 10'000) == 1;
    }
  }
  const int n = between.read(channel, dest, count, is_stderr);
  if (!is_stderr && n > 0 && std::memchr(dest, 'A', static_cast<size_t>(n))) {
    between.first_read = true;
  }
  return n;
}

TEST(SshLineReads, APacketTakenInByTheOtherStreamsReadIsHandedOutAtOnce) {
  char folder[] = "/tmp/zoka-ssh-between-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string fifo = std::string(folder) + "/go";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  between.go = open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // never waits for the reader
  ASSERT_GE(between.go, 0);
  zoka_test::SshServer server("#!/bin/sh\nstty raw -echo\nprintf A\nhead -c 1 " + fifo +
                              " >/dev/null\nprintf B\ncat >/dev/null\n");
  if (!server.unavailable().empty()) GTEST_SKIP() << server.unavailable();
  server.trust_real_key();
  setenv("HOME", server.home().c_str(), 1);
  unsetenv("SSH_AUTH_SOCK");
  auto* calls = const_cast<SshLibrary*>(library_calls<SshLibrary>());
  ASSERT_NE(calls, nullptr);
  void* library = open_shared_library(SshLibrary::kSoname);
  ASSERT_TRUE(take_call(library, "ssh_channel_get_session", between.session_of));
  ASSERT_TRUE(take_call(library, "ssh_get_fd", between.fd_of));
  between.read = calls->ssh_channel_read_nonblocking;
  calls->ssh_channel_read_nonblocking = read_with_a_packet_between;

  RealClock clock;
  EventLoop loop{clock};
  std::string got;
  {
    SshLine line(loop, {"", {"127.0.0.1", server.port()}}, false);
    EXPECT_EQ(wait_for_call(loop, line, 20'000'000), "");
    got = read_until(loop, line, "AB", 20'000);
  }
  calls->ssh_channel_read_nonblocking = between.read;
  close(between.go);
  unlink(fifo.c_str());
  rmdir(folder);
  ASSERT_TRUE(between.second_asked) << got;
  ASSERT_TRUE(between.second_on_socket) << "the server never sent its second packet";
  EXPECT_EQ(got, "AB");
}

}  // namespace
}  // namespace host
