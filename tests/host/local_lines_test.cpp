// The backends that need no network: pty (with a second process on the
// slave), exec (a child on a socketpair), tty (on a pty pair) and loop.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "host/clock.h"
#include "host/line/exec_line.h"
#include "host/line/loop_line.h"
#include "host/line/pty_line.h"
#include "host/line/tty_line.h"
#include "line_test_util.h"

extern char** environ;

namespace host {
namespace {

using testing::pump_until;
using testing::read_until;
using testing::send_all;

class LocalLineTest : public ::testing::Test {
 protected:
  RealClock clock;
  EventLoop loop{clock};
};

pid_t spawn_shell(const std::string& script) {
  const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ),
            0);
  return pid;
}

int wait_child(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST_F(LocalLineTest, PtyCarrierFollowsWhoeverHoldsTheSlave) {
  PtyLine line(loop);
  ASSERT_EQ(line.open(), "");
  EXPECT_EQ(line.describe(), "pty " + line.slave_path());
  ASSERT_TRUE(pump_until(loop, [&] { return !line.modem_inputs().dcd; }));

  // A second program attaches, greets, and answers one line. The slave is
  // raw: what we send is not echoed back to us.
  const std::string slave = line.slave_path();
  const pid_t child = spawn_shell("exec 3<>" + slave +
                                  "; printf hello >&3; read -r reply <&3;"
                                  " printf 'got:%s.' \"$reply\" >&3; sleep 0.2");
  ASSERT_TRUE(pump_until(loop, [&] { return line.modem_inputs().dcd; }));
  EXPECT_EQ(read_until(loop, line, "hello"), "hello");
  send_all(loop, line, "abc\n");
  EXPECT_EQ(read_until(loop, line, "."), "got:abc.");
  EXPECT_EQ(wait_child(child), 0);
  ASSERT_TRUE(pump_until(loop, [&] { return !line.modem_inputs().dcd; }));

  // Bytes sent with nobody there are dropped, and a new user gets a clean line.
  send_all(loop, line, "lost");
  const pid_t second = spawn_shell("exec 3<>" + slave + "; printf again >&3; sleep 0.3");
  ASSERT_TRUE(pump_until(loop, [&] { return line.modem_inputs().dcd; }));
  EXPECT_EQ(read_until(loop, line, "again"), "again");
  EXPECT_EQ(wait_child(second), 0);
}

// The slave opened, a byte sent at once, before the line has looked at
// the pty again: someone is there, so the byte reaches them (it was
// dropped as if on a dead wire until the next look, 100 ms later).
TEST_F(LocalLineTest, PtyByteSentJustAfterTheSlaveIsOpenedArrives) {
  PtyLine line(loop);
  ASSERT_EQ(line.open(), "");
  ASSERT_TRUE(pump_until(loop, [&] { return !line.modem_inputs().dcd; }));
  const int slave = ::open(line.slave_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(slave, 0);
  const uint8_t key = 'g';
  ASSERT_EQ(line.write_room() > 0 ? line.write(&key, 1) : 0u, 1u);
  char got = 0;
  EXPECT_TRUE(pump_until(loop, [&] { return ::read(slave, &got, 1) == 1; }));
  EXPECT_EQ(got, 'g');
  ::close(slave);
}

// pty:LINK: a symbolic link names the slave while the line lasts. A link
// left by a killed run is replaced; any other file at the path is kept and
// the line refused.
TEST_F(LocalLineTest, PtyLinkNamesTheSlaveWhileTheLineLasts) {
  char pattern[] = "/tmp/zoka-ptylink-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string link = dir + "/modem";
  ASSERT_EQ(symlink("/dev/pts/stale", link.c_str()), 0);
  {
    PtyLine line(loop, link);
    ASSERT_EQ(line.open(), "");
    EXPECT_EQ(line.attach_link(), link);
    EXPECT_EQ(line.describe(), "pty " + line.slave_path() + " (lien " + link + ")");
    char target[256] = {};
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(target, line.slave_path());
  }
  struct stat st;
  EXPECT_NE(lstat(link.c_str(), &st), 0) << "removed with the line";

  const std::string file = dir + "/notes";
  { std::ofstream(file) << "mine"; }
  PtyLine refused(loop, file);
  EXPECT_EQ(refused.open(), file + " existe déjà et n'est pas un lien");
  EXPECT_EQ(lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  std::filesystem::remove_all(dir);
}

TEST_F(LocalLineTest, ExecTalksToTheChildAndLosesCarrierWhenItEnds) {
  ExecLine cat(loop, "cat");
  ASSERT_EQ(cat.open(), "");
  EXPECT_TRUE(cat.modem_inputs().dcd);
  send_all(loop, cat, std::string("binary\0\xff\r\n", 10));
  EXPECT_EQ(read_until(loop, cat, "\r\n"), std::string("binary\0\xff\r\n", 10));
  EXPECT_TRUE(cat.running());

  ExecLine once(loop, "printf 'bye'; exit 3");
  ASSERT_EQ(once.open(), "");
  ASSERT_TRUE(pump_until(loop, [&] { return !once.running(); }));
  EXPECT_TRUE(once.modem_inputs().dcd);  // its last words are still unread
  EXPECT_EQ(read_until(loop, once, "bye"), "bye");
  EXPECT_FALSE(once.modem_inputs().dcd);
  EXPECT_TRUE(WIFEXITED(once.exit_status()));
  EXPECT_EQ(WEXITSTATUS(once.exit_status()), 3);
}

// RTS off holds the child back: nothing is handed over and the kernel
// stops its writes; RTS on lets every byte through.
TEST_F(LocalLineTest, RtsOffHoldsTheChildBackAndLosesNothing) {
  constexpr size_t kBytes = 2'000'000;  // more than the socket buffers hold
  ExecLine child(loop, "head -c 2000000 /dev/zero | tr '\\0' x");
  ASSERT_EQ(child.open(), "");
  child.set_modem_outputs(true, false);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  pump_until(loop, [&] { return std::chrono::steady_clock::now() >= until; });
  uint8_t buffer[4096];
  EXPECT_EQ(child.read(buffer, sizeof buffer), 0u);
  EXPECT_TRUE(child.running());

  child.set_modem_outputs(true, true);
  size_t got = 0;
  bool all_x = true;
  pump_until(loop, [&] {
    for (size_t n; (n = child.read(buffer, sizeof buffer)) > 0; got += n)
      all_x = all_x && std::all_of(buffer, buffer + n, [](uint8_t b) { return b == 'x'; });
    return got >= kBytes;
  });
  EXPECT_EQ(got, kBytes);
  EXPECT_TRUE(all_x);
}

TEST_F(LocalLineTest, ExecOfAMissingProgramEndsWithoutCarrier) {
  ExecLine line(loop, "exec /nonexistent/program 2>/dev/null");
  ASSERT_EQ(line.open(), "");  // the shell starts; the program it runs does not
  ASSERT_TRUE(pump_until(loop, [&] { return !line.modem_inputs().dcd; }));
  EXPECT_EQ(WEXITSTATUS(line.exit_status()), 127);
}

class TtyOnPty : public LocalLineTest {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = ptsname(master_);
  }
  void TearDown() override { close(master_); }
  int master_ = -1;
  std::string slave_;
};

TEST_F(TtyOnPty, FormatReachesTheDeviceAndBytesFlowBothWays) {
  TtyLine line(loop, slave_);
  ASSERT_EQ(line.open(), "");
  termios seen{};
  ASSERT_EQ(tcgetattr(master_, &seen), 0);
  EXPECT_FALSE(seen.c_lflag & (ICANON | ECHO));
  EXPECT_FALSE(seen.c_cflag & HUPCL);  // closing must not drop a connection

  // A Linux pty keeps CS8 and clears PARENB whatever it is told, so the
  // parity shows in PARODD and CMSPAR only.
  struct Case {
    pc::LineFormat format;
    speed_t speed;
    tcflag_t flags;  // of CSTOPB | PARODD | CMSPAR
  } cases[] = {
      {{.baud = 2400, .data_bits = 7, .parity = 2, .stop_bits = 2}, B2400, CSTOPB},
      {{.baud = 9600, .data_bits = 8, .parity = 3, .stop_bits = 1}, B9600, PARODD | CMSPAR},
      {{.baud = 300, .data_bits = 7, .parity = 1, .stop_bits = 1}, B300, PARODD},
      {{.baud = 1200, .data_bits = 7, .parity = 4, .stop_bits = 1}, B1200, CMSPAR},
      {{.baud = 115200, .data_bits = 8, .parity = 0, .stop_bits = 1}, B115200, 0},
  };
  for (const auto& c : cases) {
    line.set_format(c.format);
    EXPECT_EQ(line.format_error(), "");
    ASSERT_EQ(tcgetattr(master_, &seen), 0);
    EXPECT_EQ(cfgetospeed(&seen), c.speed) << c.format.baud;
    EXPECT_EQ(seen.c_cflag & (CSTOPB | PARODD | CMSPAR), c.flags) << c.format.baud;
  }

  send_all(loop, line, "to the modem\r");
  char buffer[64] = {};
  ASSERT_TRUE(pump_until(loop, [&] { return read(master_, buffer, sizeof buffer) > 0; }));
  EXPECT_STREQ(buffer, "to the modem\r");
  ASSERT_EQ(write(master_, "OK\r\n", 4), 4);
  EXPECT_EQ(read_until(loop, line, "\r\n"), "OK\r\n");
  // A pty has no modem lines: read as a cable with them looped back.
  EXPECT_TRUE(line.modem_inputs().dcd);
  EXPECT_TRUE(line.modem_inputs().cts);
}

// A real line does its flow control on the wire: with RTS off the device
// is still read, so that bytes already on their way are not lost.
TEST_F(TtyOnPty, RtsOffStillReadsTheDevice) {
  TtyLine line(loop, slave_);
  ASSERT_EQ(line.open(), "");
  line.set_modem_outputs(true, false);
  ASSERT_EQ(write(master_, "en route", 8), 8);
  EXPECT_EQ(read_until(loop, line, "route"), "en route");
}

// Errors come marked (PARMRK), so a real FF arrives doubled from the
// kernel: the line gives it back as one byte.
TEST_F(TtyOnPty, MarkedInputKeepsEveryByte) {
  TtyLine line(loop, slave_);
  ASSERT_EQ(line.open(), "");
  termios seen{};
  ASSERT_EQ(tcgetattr(master_, &seen), 0);
  EXPECT_TRUE(seen.c_iflag & PARMRK);
  EXPECT_FALSE(seen.c_iflag & (IGNPAR | IGNBRK | BRKINT | ISTRIP));
  const std::string bytes("\xff\x00\xff\xff-fin", 8);
  ASSERT_EQ(write(master_, bytes.data(), bytes.size()), 8);
  EXPECT_EQ(read_until(loop, line, "-fin"), bytes);
  EXPECT_EQ(line.last_byte_errors(), 0);
}

TEST_F(TtyOnPty, OpenFailuresGiveTheirReason) {
  TtyLine first(loop, slave_);
  ASSERT_EQ(first.open(), "");
  TtyLine second(loop, slave_);
  EXPECT_EQ(second.open(), "déjà pris par un autre programme");
  TtyLine missing(loop, "/dev/ttyNOSUCH");
  EXPECT_EQ(missing.open(), "introuvable");
  TtyLine not_a_tty(loop, "/dev/null");
  EXPECT_EQ(not_a_tty.open(), "ce n'est pas un port série");
}

TEST(LoopLineTest, SentBytesComeBackAndWakeAWaitingLoop) {
  SimulatedClock clock;
  EventLoop loop(clock);
  LoopLine line(loop, 8);
  const std::string text = "0123456789";
  EXPECT_EQ(line.write(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 8u);
  EXPECT_EQ(line.write_room(), 0u);
  EXPECT_EQ(loop.run_once(kNoDeadline), 1);  // returns at once, time unchanged
  EXPECT_EQ(clock.now_us(), 0u);
  uint8_t buffer[16];
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), line.read(buffer, sizeof buffer)),
            "01234567");
  EXPECT_TRUE(line.modem_inputs().dcd);
}

}  // namespace
}  // namespace host
