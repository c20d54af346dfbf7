// The password prompt on a real terminal: the prompt is shown, what is
// typed is not echoed, the answer comes back whole; no terminal, no answer.
#include "host/net/password_prompt.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace host {
namespace {

// What the terminal's master side shows within `ms`, until `until` appears.
std::string screen(int master, const std::string& until, int ms = 5000) {
  std::string got;
  pollfd p{master, POLLIN, 0};
  while (got.find(until) == std::string::npos && poll(&p, 1, ms) == 1) {
    char buffer[256];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

TEST(PasswordPrompt, AsksOnTheTerminalWithoutEcho) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int answer[2];
  ASSERT_EQ(pipe(answer), 0);
  const pid_t child = fork();
  if (child == 0) {
    // The pty becomes the child's controlling terminal, its /dev/tty.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    close(master);
    auto typed = ask_password("Mot de passe : ");
    const std::string text = typed ? "[" + *typed + "]" : "none";
    (void)!write(answer[1], text.data(), text.size());
    _exit(0);
  }
  close(slave);
  close(answer[1]);
  EXPECT_NE(screen(master, "Mot de passe : ").find("Mot de passe : "), std::string::npos);
  ASSERT_EQ(write(master, "s3cret\n", 7), 7);
  EXPECT_EQ(screen(master, "s3cret", 500).find("s3cret"), std::string::npos);  // not echoed
  char buffer[64] = {};
  const ssize_t n = read(answer[0], buffer, sizeof buffer - 1);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), "[s3cret]");
  waitpid(child, nullptr, 0);
  close(master);
  close(answer[0]);
}

TEST(PasswordPrompt, NoTerminalNoAnswer) {
  const pid_t child = fork();
  if (child == 0) {
    setsid();  // no controlling terminal: /dev/tty cannot be opened
    _exit(ask_password("x") ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace host
