// The benchmarks' driver of a program on a pty: what the program wrote is
// read even when the time left is under a millisecond or already over.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "support/pty_program.h"

namespace {

// True once the child has ended, within `limit`.
bool ended_within(pid_t pid, std::chrono::milliseconds limit) {
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (ended < 0) return false;
  pollfd done{ended, POLLIN, 0};
  const bool gone = ::poll(&done, 1, static_cast<int>(limit.count())) == 1;
  ::close(ended);
  return gone;
}

TEST(BenchPtyProgram, OutputAlreadyThereIsReadWithNoTimeLeft) {
  zoka_bench::PtyProgram program("/bin/echo", {}, 80, 25, {"PRET"});
  ASSERT_TRUE(ended_within(program.pid(), std::chrono::seconds(10)));
  EXPECT_TRUE(program.read_until("PRET", std::chrono::milliseconds(0)));
}

}  // namespace
