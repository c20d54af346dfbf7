// The recording's own thread and its bounded queue: events reach the file
// in order with their times; a disk that takes nothing (a pipe nobody
// reads) never holds the caller up, and what does not fit is left out
// whole until the queue has room again; a write error stops the writing.
#include "host/terminal/cast_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/cast_reader.h"

namespace host {
namespace {

using zoka_test::CastRecording;
using zoka_test::read_cast;
using zoka_test::read_cast_file;

constexpr uint64_t kStart = 5'000'000;

CastHeader header_80x25() {
  CastHeader header;
  header.timestamp = 1710496800;
  header.term = "xterm";
  return header;
}

template <typename Condition>
bool wait_until(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Everything the pipe brings until the writer closes its end.
std::string read_to_end(int fd) {
  std::string all;
  char buffer[4096];
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 10'000) <= 0) break;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    all.append(buffer, static_cast<size_t>(n));
  }
  return all;
}

class CastFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zoka-cast-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  int create(const std::string& name) {
    return ::open((dir_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  }
  std::string dir_;
};

TEST_F(CastFile, EventsReachTheFileInOrderWithTheirTimes) {
  const int fd = create("a.cast");
  ASSERT_GE(fd, 0);
  CastWriter writer(fd, header_80x25(), kStart);
  EXPECT_TRUE(writer.output(kStart + 100, "\x1b[2Jcaf\xC3"));
  writer.resize(kStart + 2'000'000, 100, 30);
  EXPECT_TRUE(writer.output(kStart + 2'500'001, "\xA9 \"ok\""));
  ASSERT_TRUE(writer.finish(10'000));
  EXPECT_EQ(writer.write_error(), 0);
  EXPECT_EQ(writer.bytes_left_out(), 0u);

  const CastRecording recording = read_cast_file(dir_ + "/a.cast");
  ASSERT_TRUE(recording.ok) << recording.error;
  EXPECT_EQ(recording.header,
            "{\"version\": 2, \"width\": 80, \"height\": 25, "
            "\"timestamp\": 1710496800, \"env\": {\"TERM\": \"xterm\"}}");
  ASSERT_EQ(recording.events.size(), 3u);
  EXPECT_EQ(recording.events[0].at_us, 100u);
  EXPECT_EQ(recording.events[0].data, "\x1b[2Jcaf");
  EXPECT_EQ(recording.events[1].kind, 'r');
  EXPECT_EQ(recording.events[1].data, "100x30");
  EXPECT_EQ(recording.events[2].at_us, 2'500'001u);
  EXPECT_EQ(recording.events[2].data, "\xC3\xA9 \"ok\"");
}

// The full-queue rule, on a pipe that nobody reads until the flood is
// over: every call returns at once; an output that does not fit is left
// out whole and so is all output after it until the queue is down to
// half; a window change left out goes in before the next output; the
// file holds the events that fitted, in order, then those after the gap.
TEST(CastQueue, AFullQueueLeavesOutputOutUntilItHasRoomAgain) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  fcntl(pipe_fds[1], F_SETPIPE_SZ, 4096);
  constexpr size_t kCapacity = 16 * 1024;
  CastWriter writer(pipe_fds[1], header_80x25(), 0, kCapacity);

  const std::string chunk(1000, 'x');
  int accepted = 0;
  uint64_t refused_bytes = 0;
  uint64_t at = 0;
  for (int i = 0; i < 200; ++i) {
    const std::string line = std::to_string(i) + ":" + chunk;
    if (writer.output(at += 10, line)) {
      EXPECT_EQ(refused_bytes, 0u) << "output taken again inside the gap, at " << i;
      ++accepted;
    } else {
      refused_bytes += line.size();
    }
  }
  EXPECT_GT(accepted, 0);
  EXPECT_LT(accepted, 200);
  EXPECT_TRUE(writer.in_gap());
  EXPECT_EQ(writer.bytes_left_out(), refused_bytes);
  EXPECT_FALSE(writer.gap_closed());  // nothing was read yet
  writer.resize(at += 10, 132, 43);

  std::string file;
  std::thread reader([&] { file = read_to_end(pipe_fds[0]); });
  EXPECT_TRUE(wait_until([&] { return writer.gap_closed(); }));
  EXPECT_FALSE(writer.in_gap());
  EXPECT_FALSE(writer.gap_closed());  // said once
  EXPECT_TRUE(writer.output(at += 10, "after the gap"));
  EXPECT_TRUE(writer.finish(10'000));
  reader.join();
  close(pipe_fds[0]);

  const CastRecording recording = read_cast(file);
  ASSERT_TRUE(recording.ok) << recording.error;
  ASSERT_EQ(recording.events.size(), static_cast<size_t>(accepted) + 2);
  for (int i = 0; i < accepted; ++i)
    EXPECT_EQ(recording.events[i].data, std::to_string(i) + ":" + chunk);
  EXPECT_EQ(recording.events[accepted].kind, 'r');
  EXPECT_EQ(recording.events[accepted].data, "132x43");
  EXPECT_EQ(recording.events[accepted + 1].data, "after the gap");
}

// A disk that never takes the end: finish gives up at its deadline, and
// the thread still writes the rest once the disk moves again.
TEST(CastQueue, FinishWaitsNoLongerThanItsDeadline) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  fcntl(pipe_fds[1], F_SETPIPE_SZ, 4096);
  auto writer = std::make_unique<CastWriter>(pipe_fds[1], header_80x25(), 0);
  const std::string big(64 * 1024, 'y');
  ASSERT_TRUE(writer->output(1, big));
  EXPECT_FALSE(writer->finish(50));
  writer.reset();  // the writer's thread owns what it still has to write
  const CastRecording recording = read_cast(read_to_end(pipe_fds[0]));
  close(pipe_fds[0]);
  ASSERT_TRUE(recording.ok) << recording.error;
  EXPECT_EQ(recording.output(), big);
}

TEST(CastQueue, AWriteErrorStopsTheRecording) {
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  CastWriter writer(fd, header_80x25(), 0);
  EXPECT_TRUE(wait_until([&] { return writer.write_error() != 0; }));
  EXPECT_EQ(writer.write_error(), ENOSPC);
  EXPECT_FALSE(writer.output(1, "lost"));
  EXPECT_FALSE(writer.in_gap());  // no redraw would help
  EXPECT_TRUE(writer.finish(10'000));
}

}  // namespace
}  // namespace host
