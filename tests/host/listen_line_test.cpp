// listen: against plain client sockets on loopback: one caller at a time,
// carrier while it is there, DTR gating the answer and hanging up.
#include "host/line/listen_line.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "host/clock.h"
#include "line_test_util.h"
#include "support/telnet_server.h"

namespace host {
namespace {

using testing::pump_until;
using testing::read_until;
using testing::send_all;

using zoka_test::connect_loopback;

// What the caller receives while the loop runs, until end of file or
// `expected` has come.
std::string caller_reads(EventLoop& loop, int fd, const std::string& expected, bool* ended) {
  std::string got;
  *ended = false;
  pump_until(loop, [&] {
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 0) == 1) {
      char buffer[256];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) {
        *ended = true;
        return true;
      }
      got.append(buffer, static_cast<size_t>(n));
    }
    return !expected.empty() && got.find(expected) != std::string::npos;
  });
  return got;
}

class ListenLineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(line.open(), ""); }
  RealClock clock;
  EventLoop loop{clock};
  ListenLine line{loop, {"127.0.0.1", 0}};
};

TEST_F(ListenLineTest, OneCallerAtATimeWithCarrierWhileConnected) {
  EXPECT_NE(line.port(), 0);
  EXPECT_EQ(line.describe(), "listen 127.0.0.1:" + std::to_string(line.port()));
  line.set_modem_outputs(true, true);
  EXPECT_FALSE(line.modem_inputs().dcd);

  const int first = connect_loopback(line.port());
  ASSERT_GE(first, 0);
  ASSERT_TRUE(pump_until(loop, [&] { return line.modem_inputs().dcd; }));
  send_all(loop, line, "bonjour");
  bool ended;
  EXPECT_EQ(caller_reads(loop, first, "bonjour", &ended), "bonjour");

  // A second caller is closed at once; the first is undisturbed.
  const int second = connect_loopback(line.port());
  ASSERT_GE(second, 0);
  EXPECT_EQ(caller_reads(loop, second, "", &ended), "");
  EXPECT_TRUE(ended);
  close(second);
  ASSERT_EQ(::write(first, "ici", 3), 3);
  EXPECT_EQ(read_until(loop, line, "ici"), "ici");

  // The first caller's last bytes arrive before carrier drops.
  ASSERT_EQ(::write(first, "adieu", 5), 5);
  close(first);
  ASSERT_TRUE(pump_until(loop, [&] { return line.stream().hung_up(); }));
  EXPECT_TRUE(line.modem_inputs().dcd);
  EXPECT_EQ(read_until(loop, line, "adieu"), "adieu");
  EXPECT_FALSE(line.modem_inputs().dcd);

  // Then the line answers again.
  const int third = connect_loopback(line.port());
  ASSERT_GE(third, 0);
  EXPECT_TRUE(pump_until(loop, [&] { return line.modem_inputs().dcd; }));
  close(third);
}

TEST_F(ListenLineTest, CallersWaitForDtrAndADtrDropHangsUp) {
  const int caller = connect_loopback(line.port());  // the kernel holds it in the backlog
  ASSERT_GE(caller, 0);
  for (int i = 0; i < 5; ++i) loop.run_once(loop.now_us() + 10'000);
  EXPECT_FALSE(line.modem_inputs().dcd);

  line.set_modem_outputs(true, true);
  ASSERT_TRUE(pump_until(loop, [&] { return line.modem_inputs().dcd; }));
  line.set_modem_outputs(false, true);
  EXPECT_FALSE(line.modem_inputs().dcd);
  bool ended;
  caller_reads(loop, caller, "", &ended);
  EXPECT_TRUE(ended);
  close(caller);
}

TEST(ListenLineOpen, APortInUseOrANameIsRefused) {
  RealClock clock;
  EventLoop loop{clock};
  ListenLine first(loop, {"127.0.0.1", 0});
  ASSERT_EQ(first.open(), "");
  ListenLine second(loop, {"127.0.0.1", first.port()});
  EXPECT_NE(second.open(), "");
  ListenLine named(loop, {"bbs.example.org", 4000});
  EXPECT_EQ(named.open(), "ce n'est pas une adresse numérique");
}

}  // namespace
}  // namespace host
