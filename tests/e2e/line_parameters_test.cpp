// ALT-P on the built program in a real terminal, its line a real tty (one
// side of a pty pair): the new speed and stop bits reach the device, and
// the dialog shows the whole new format when it opens again. (A Linux pty
// always reports 8 data bits without parity, whatever it was given.)
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/tmux_session.h"

namespace {

using zoka_test::TmuxSession;

struct PtyPair {
  int master = -1;
  int slave = -1;
  std::string slave_path;
  PtyPair() {
    char name[128];
    if (openpty(&master, &slave, name, nullptr, nullptr) == 0) slave_path = name;
  }
  ~PtyPair() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
};

// Waits until the device's settings satisfy `done`, reading them as the
// program left them.
template <typename Check>
bool wait_for_termios(int fd, Check done, termios& seen) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (tcgetattr(fd, &seen) == 0 && done(seen)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string line_of(const std::string& screen, const std::string& label) {
  const size_t at = screen.find(label);
  if (at == std::string::npos) return {};
  return screen.substr(at, screen.find('\n', at) - at);
}

TEST(LineParametersInTmux, AltPSetsTheSpeedAndFormatOfATtyLine) {
  PtyPair pty;
  ASSERT_FALSE(pty.slave_path.empty());
  TmuxSession session(zoka_test::zoka_binary(), {"ZOKA_COM3=tty:" + pty.slave_path});
  ASSERT_TRUE(session.wait_for("ALT-Z")) << session.capture();
  termios seen{};
  ASSERT_TRUE(wait_for_termios(
      pty.slave, [](const termios& t) { return cfgetospeed(&t) == B57600; }, seen));

  // The two speeds after 57600 reach the device too, and the dialog shows
  // them when it opens again.
  const struct {
    speed_t code;
    const char* shown;
  } fast[] = {{B115200, "Vitesse:115200"}, {B230400, "Vitesse:230400"}};
  for (const auto& f : fast) {
    session.press("M-p");
    ASSERT_TRUE(session.wait_for("PARAMETRES DE COMMUNICATION")) << session.capture();
    session.type("v");
    session.press("Enter");
    ASSERT_TRUE(wait_for_termios(
        pty.slave, [&](const termios& t) { return cfgetospeed(&t) == f.code; }, seen))
        << f.shown << "\n"
        << session.capture();
    session.press("M-p");
    ASSERT_TRUE(session.wait_for(f.shown)) << session.capture();
    session.press("Escape");
    ASSERT_TRUE(session.wait_until_gone("PARAMETRES DE COMMUNICATION")) << session.capture();
  }

  session.press("M-p");
  ASSERT_TRUE(session.wait_for("PARAMETRES DE COMMUNICATION")) << session.capture();
  session.type("vvvvvvff");  // 230400 -> 75 -> ... -> 9600 bauds; 8 -> 5 -> 6 bits
  session.type("p");         // odd parity
  session.type("a");         // two stop bits
  session.press("Enter");

  ASSERT_TRUE(wait_for_termios(
      pty.slave, [](const termios& t) { return cfgetospeed(&t) == B9600; }, seen))
      << session.capture();
  EXPECT_TRUE(seen.c_cflag & CSTOPB);

  session.press("M-p");
  ASSERT_TRUE(session.wait_for("PARAMETRES DE COMMUNICATION")) << session.capture();
  // The stop bits are the last value the dialog draws.
  ASSERT_TRUE(session.wait_for("Arrêt  :2")) << session.capture();
  const std::string screen = session.capture();
  EXPECT_NE(line_of(screen, "Vitesse:").find("9600"), std::string::npos) << screen;
  EXPECT_NE(line_of(screen, "Format :").find("6"), std::string::npos) << screen;
  EXPECT_NE(line_of(screen, "Parité :").find("Odd (Impaire)"), std::string::npos) << screen;
  EXPECT_NE(line_of(screen, "Arrêt  :").find("2"), std::string::npos) << screen;
  session.press("Escape");
}

}  // namespace
