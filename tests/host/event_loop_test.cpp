// The event loop with both clocks: timers, fd watchers, pre-poll hooks and
// the wake-up descriptor.
#include "host/event_loop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace host {
namespace {

struct Pipe {
  int read_fd = -1, write_fd = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    read_fd = fds[0];
    write_fd = fds[1];
  }
  ~Pipe() {
    if (read_fd >= 0) close(read_fd);
    if (write_fd >= 0) close(write_fd);
  }
};

class SimulatedLoop : public ::testing::Test {
 protected:
  SimulatedClock clock;
  EventLoop loop{clock};
};

TEST_F(SimulatedLoop, JumpsToTheEarliestTimerAndFiresInDeadlineOrder) {
  std::vector<std::string> fired;
  loop.add_timer(3000, [&] { fired.push_back("c@" + std::to_string(clock.now_us())); });
  loop.add_timer(1000, [&] { fired.push_back("a@" + std::to_string(clock.now_us())); });
  const auto cancelled = loop.add_timer(2000, [&] { fired.push_back("cancelled"); });
  loop.add_timer(1000, [&] { fired.push_back("b@" + std::to_string(clock.now_us())); });
  loop.cancel_timer(cancelled);

  EXPECT_EQ(loop.run_once(kNoDeadline), 2);
  EXPECT_EQ(loop.run_once(kNoDeadline), 1);
  EXPECT_EQ(fired, (std::vector<std::string>{"a@1000", "b@1000", "c@3000"}));
  EXPECT_EQ(loop.next_timer_deadline(), kNoDeadline);
}

TEST_F(SimulatedLoop, StopsAtTheCallersDeadlineBeforeALaterTimer) {
  bool fired = false;
  loop.add_timer(60'000'000, [&] { fired = true; });
  EXPECT_EQ(loop.run_once(500'000), 0);
  EXPECT_EQ(clock.now_us(), 500'000u);
  EXPECT_FALSE(fired);
  loop.run_once(kNoDeadline);
  EXPECT_TRUE(fired);
  EXPECT_EQ(clock.now_us(), 60'000'000u);
}

TEST_F(SimulatedLoop, ATimerThatRearmsForNowWaitsForTheNextTurn) {
  int runs = 0;
  std::function<void()> rearm = [&] {
    ++runs;
    loop.add_timer(clock.now_us(), rearm);
  };
  loop.add_timer(10, rearm);
  EXPECT_EQ(loop.run_once(kNoDeadline), 1);
  EXPECT_EQ(loop.run_once(kNoDeadline), 1);
  EXPECT_EQ(runs, 2);
}

TEST_F(SimulatedLoop, PrePollHookDeadlineBoundsTheJumpButIsNoEvent) {
  std::vector<uint64_t> seen;
  loop.add_pre_poll_hook([&](uint64_t now) {
    seen.push_back(now);
    return now + 20'000;  // a frame every 20 ms
  });
  EXPECT_EQ(loop.run_once(kNoDeadline), 0);
  EXPECT_EQ(loop.run_once(kNoDeadline), 0);
  EXPECT_EQ(seen, (std::vector<uint64_t>{0, 20'000}));
  EXPECT_EQ(clock.now_us(), 40'000u);
}

TEST_F(SimulatedLoop, ReadyFdIsHandledWithoutMovingTime) {
  Pipe p;
  std::string got;
  const auto watch = loop.watch_fd(p.read_fd, POLLIN, [&](short revents) {
    char buffer[16];
    const ssize_t n = read(p.read_fd, buffer, sizeof buffer);
    got.append(buffer, n > 0 ? n : 0);
  });
  loop.add_timer(5'000'000, [] {});
  ASSERT_EQ(write(p.write_fd, "hi", 2), 2);
  EXPECT_EQ(loop.run_once(kNoDeadline), 1);
  EXPECT_EQ(got, "hi");
  EXPECT_EQ(clock.now_us(), 0u);

  // Not listening: the byte stays in the pipe and time moves on.
  loop.set_events(watch, 0);
  ASSERT_EQ(write(p.write_fd, "x", 1), 1);
  EXPECT_EQ(loop.run_once(kNoDeadline), 1);  // the timer
  EXPECT_EQ(got, "hi");
  EXPECT_EQ(clock.now_us(), 5'000'000u);
}

TEST_F(SimulatedLoop, WatchWithNoEventsIgnoresHangUp) {
  Pipe p;
  int calls = 0;
  const auto watch = loop.watch_fd(p.read_fd, POLLIN, [&](short) { ++calls; });
  close(p.write_fd);
  p.write_fd = -1;
  loop.set_events(watch, 0);
  EXPECT_EQ(loop.run_once(1000), 0);
  EXPECT_EQ(calls, 0);
}

TEST_F(SimulatedLoop, HandlerMayUnwatchAnotherReadyFdInTheSameTurn) {
  Pipe a, b;
  int calls = 0;
  EventLoop::Id watch_b = 0;
  loop.watch_fd(a.read_fd, POLLIN, [&](short) {
    ++calls;
    loop.unwatch(watch_b);
  });
  watch_b = loop.watch_fd(b.read_fd, POLLIN, [&](short) { ++calls; });
  ASSERT_EQ(write(a.write_fd, "1", 1), 1);
  ASSERT_EQ(write(b.write_fd, "1", 1), 1);
  EXPECT_EQ(loop.run_once(0), 1);
  EXPECT_EQ(calls, 1);
}

TEST_F(SimulatedLoop, WakeRunsHandlersAndDoesNotMoveTime) {
  int woken = 0;
  loop.add_wake_handler([&] { ++woken; });
  loop.add_timer(1'000'000, [] {});
  loop.wake();
  loop.wake();
  EXPECT_EQ(loop.run_once(kNoDeadline), 0);
  EXPECT_EQ(woken, 1);  // one drain for any number of wakes
  EXPECT_EQ(clock.now_us(), 0u);
}

TEST(SimulatedClockTest, WallTimeIsStartPlusElapsedAndNeverGoesBack) {
  SimulatedClock clock(1000);
  clock.advance_to(2'500'000);
  clock.advance_to(1'000'000);
  EXPECT_EQ(clock.now_us(), 2'500'000u);
  EXPECT_EQ(clock.wall_time(), 1002);
}

EventLoop* signal_loop = nullptr;
void wake_from_signal(int) {
  signal_loop->wake();
}

TEST(RealLoop, BlocksUntilTheDeadlineAndNotBefore) {
  RealClock clock;
  EventLoop loop(clock);
  const uint64_t start = clock.now_us();
  EXPECT_EQ(loop.run_once(start + 30'000), 0);
  EXPECT_GE(clock.now_us(), start + 30'000);
}

TEST(RealLoop, SignalHandlerWakesABlockedPoll) {
  RealClock clock;
  EventLoop loop(clock);
  signal_loop = &loop;
  bool woken = false;
  loop.add_wake_handler([&] { woken = true; });
  struct sigaction action {};
  action.sa_handler = wake_from_signal;
  struct sigaction old {};
  sigaction(SIGALRM, &action, &old);
  ualarm(20'000, 0);
  const uint64_t start = clock.now_us();
  loop.run_once(start + 10'000'000);
  EXPECT_LT(clock.now_us() - start, 5'000'000u);
  sigaction(SIGALRM, &old, nullptr);
  // EINTR may come before the eventfd is seen: one more short turn drains it.
  if (!woken) loop.run_once(clock.now_us() + 1000);
  EXPECT_TRUE(woken);
}

}  // namespace
}  // namespace host
