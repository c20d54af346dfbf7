// Session recordings made by the terminal front-end on a real pty: the
// recording played through a real terminal emulator shows what the
// terminal showed, window changes included; a recording never replaces or
// follows a file already there; the key's recordings get names of their
// own; a recording that lost output to a slow disk draws the whole
// picture again once the disk has caught up.
#include <gtest/gtest.h>

#ifdef ZOKA_HAVE_VTERM
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/clock.h"
#include "host/event_loop.h"
#include "host/terminal/cast_file.h"
#include "host/terminal/terminal_frontend.h"
#include "pc/session_recording.h"
#include "pc/video.h"
#include "pty_window.h"
#include "support/cast_reader.h"
#include "terminal_vterm.h"

namespace {

using zoka_test::CastRecording;
using zoka_test::read_cast;
using zoka_test::read_cast_file;
using zoka_test::VtermScreen;

void put_row(int row, const std::string& cp437, uint8_t attr) {
  uint8_t* cell = pc::video_memory() + 2 * (row * 80);
  for (size_t col = 0; col < 80; ++col) {
    cell[2 * col] = col < cp437.size() ? static_cast<uint8_t>(cp437[col]) : ' ';
    cell[2 * col + 1] = attr;
  }
}

std::string file_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// A recording played back: its output events through a terminal of the
// header's size, window changes applied as they come.
void play(const CastRecording& recording, VtermScreen& screen) {
  for (const zoka_test::CastEvent& event : recording.events) {
    if (event.kind == 'o') {
      screen.feed(event.data);
    } else if (event.kind == 'r') {
      const size_t x = event.data.find('x');
      screen.resize(std::atoi(event.data.c_str() + x + 1), std::atoi(event.data.c_str()));
    }
  }
}

class RecordingOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    struct winsize size = {25, 80, 0, 0};
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    char pattern[] = "/tmp/zoka-rec-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    pc::bios_set_video_mode(3);
    // Whatever reaches the terminal is read at once, as a terminal does.
    reader_ = std::thread([this] {
      char buffer[4096];
      while (!stop_reading_) {
        struct pollfd p = {master_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> lock(received_mutex_);
        received_.append(buffer, static_cast<size_t>(n));
        received_more_.notify_all();
      }
    });
  }
  void TearDown() override {
    frontend_.reset();
    stop_reading_ = true;
    reader_.join();
    close(master_);
    close(slave_);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  void start(host::Clock& clock, const std::string& cast_path = "", size_t capacity = 0) {
    loop_ = std::make_unique<host::EventLoop>(clock);
    host::TerminalFrontend::Options options;
    options.in_fd = slave_;
    options.out_fd = slave_;
    options.depth = host::ColourDepth::kTrueColour;
    options.cast_path = cast_path;
    options.cast_folder = dir_;
    if (capacity != 0) options.cast_capacity = capacity;
    frontend_ = std::make_unique<host::TerminalFrontend>(*loop_, options);
    std::string error;
    ASSERT_TRUE(frontend_->start(error)) << error;
  }

  void resize(int cols, int rows) { zoka_test::resize_pty_window(master_, *loop_, cols, rows); }

  // The terminal's screen once everything written so far has come
  // through: a marker written after it tells.
  std::unique_ptr<VtermScreen> terminal(int rows, int cols) {
    static const char kSync[] = "\x1b[0m#SYNC#";
    write(slave_, kSync, sizeof kSync - 1);
    std::unique_lock<std::mutex> lock(received_mutex_);
    EXPECT_TRUE(received_more_.wait_for(lock, std::chrono::seconds(10), [&] {
      return received_.find(kSync) != std::string::npos;
    })) << "the terminal went quiet";
    auto screen = std::make_unique<VtermScreen>(rows, cols);
    screen->feed(received_.substr(0, received_.find(kSync)));
    return screen;
  }

  int master_ = -1;
  int slave_ = -1;
  std::string dir_;
  std::mutex received_mutex_;
  std::condition_variable received_more_;
  std::string received_;
  std::atomic<bool> stop_reading_{false};
  std::thread reader_;
  host::RealClock real_clock_;
  std::unique_ptr<host::EventLoop> loop_;
  std::unique_ptr<host::TerminalFrontend> frontend_;
};

TEST_F(RecordingOnPty, PlayedBackItShowsWhatTheTerminalShowed) {
  put_row(0, "Bonjour \x82t\x82 \xC9\xCD\xBB", 0x1F);  // "Bonjour été ╔═╗"
  put_row(5, "ligne cinq", 0x4E);
  start(real_clock_, dir_ + "/session.cast");
  frontend_->flush();
  put_row(5, "ligne cinq, changee", 0x4E);
  frontend_->flush();
  resize(100, 30);
  put_row(24, "en bas, \xB0\xB1\xB2", 0x07);
  frontend_->flush();
  frontend_->stop();  // the recording is whole once stop returns

  const CastRecording recording = read_cast_file(dir_ + "/session.cast");
  ASSERT_TRUE(recording.ok) << recording.error;
  EXPECT_NE(recording.header.find("\"width\": 80, \"height\": 25"), std::string::npos);
  bool resized = false;
  for (const auto& event : recording.events) resized |= event.kind == 'r' && event.data == "100x30";
  EXPECT_TRUE(resized);
  for (size_t i = 1; i < recording.events.size(); ++i)
    EXPECT_LE(recording.events[i - 1].at_us, recording.events[i].at_us);

  VtermScreen played(25, 80);
  play(recording, played);
  const auto shown = terminal(30, 100);
  for (int row : {0, 5, 24}) EXPECT_EQ(played.row_text(row, 100), shown->row_text(row, 100));
  EXPECT_EQ(played.row_text(0, 15), "Bonjour été ╔═╗");
  EXPECT_EQ(played.row_text(24, 11), "en bas, ░▒▓");
  // The player's terminal is left with its usual cursor.
  EXPECT_TRUE(played.cursor_visible());
}

// Every name that is taken is passed over: a file, a folder, a link to a
// file, a dangling link (whose target must not appear).
TEST_F(RecordingOnPty, ARecordingNeverReplacesOrFollowsWhatIsThere) {
  std::ofstream(dir_ + "/s.cast") << "keep";
  mkdir((dir_ + "/s-1.cast").c_str(), 0755);
  ASSERT_EQ(symlink((dir_ + "/s.cast").c_str(), (dir_ + "/s-2.cast").c_str()), 0);
  ASSERT_EQ(symlink((dir_ + "/target").c_str(), (dir_ + "/s-3.cast").c_str()), 0);
  start(real_clock_, dir_ + "/s.cast");
  EXPECT_EQ(frontend_->recording_path(), dir_ + "/s-4.cast");
  frontend_->stop();
  EXPECT_EQ(file_text(dir_ + "/s.cast"), "keep");
  EXPECT_FALSE(std::ifstream(dir_ + "/target").good());
  EXPECT_TRUE(read_cast_file(dir_ + "/s-4.cast").ok);

  std::string path, error;
  EXPECT_EQ(host::create_cast_file(dir_ + "/no-such-folder/x.cast", path, error), -1);
  EXPECT_NE(error.find("no-such-folder/x.cast"), std::string::npos) << error;
}

// The key's switch: a recording named after its start in the recordings'
// folder, then stopped; a second one in the same second gets the next
// free name.
TEST_F(RecordingOnPty, TheKeyStartsAndStopsRecordingsWithNamesOfTheirOwn) {
  setenv("TZ", "UTC", 1);
  tzset();
  host::SimulatedClock clock;  // 2024-03-15 10:00:00 UTC
  start(clock);
  EXPECT_FALSE(frontend_->recording());
  using Result = pc::RecordingChange::Result;
  for (const char* name : {"zoka-20240315-100000.cast", "zoka-20240315-100000-1.cast"}) {
    pc::RecordingChange change = pc::switch_session_recording();
    EXPECT_EQ(change.result, Result::kStarted) << change.detail;
    EXPECT_EQ(change.path, dir_ + "/" + name);
    frontend_->flush();
    change = pc::switch_session_recording();
    EXPECT_EQ(change.result, Result::kStopped);
    EXPECT_EQ(change.path, dir_ + "/" + name);
    EXPECT_EQ(change.detail, "");
  }
  frontend_->stop();
  EXPECT_EQ(pc::switch_session_recording().result, Result::kNoRecorder);
  for (const char* name : {"zoka-20240315-100000.cast", "zoka-20240315-100000-1.cast"}) {
    const CastRecording recording = read_cast_file(dir_ + "/" + name);
    EXPECT_TRUE(recording.ok) << name << ": " << recording.error;
    EXPECT_NE(recording.header.find("\"timestamp\": 1710496800"), std::string::npos);
  }
}

// A disk that takes nothing for a while (a pipe read only after the
// screen has changed many times): the session goes on, the recording
// leaves frames out, and once the disk has caught up the whole picture is
// drawn again, so that the recording ends on the screen as it is.
TEST_F(RecordingOnPty, AfterAGapTheRecordingGetsTheWholePictureAgain) {
  start(real_clock_, "", 32 * 1024);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  fcntl(pipe_fds[1], F_SETPIPE_SZ, 4096);
  frontend_->record_to(pipe_fds[1], "pipe");

  for (int frame = 0; frame < 300 && !frontend_->recording_in_gap(); ++frame) {
    for (int row = 0; row < 24; ++row)
      put_row(row, "image " + std::to_string(frame) + " rang " + std::to_string(row),
              static_cast<uint8_t>(0x10 + (frame + row) % 0x70));
    frontend_->flush();
  }
  ASSERT_TRUE(frontend_->recording_in_gap());
  put_row(3, "image finale", 0x1E);
  frontend_->flush();

  std::string file;
  std::thread disk([&] {
    char buffer[4096];
    for (;;) {
      struct pollfd p = {pipe_fds[0], POLLIN, 0};
      if (poll(&p, 1, 10'000) <= 0) return;
      const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
      if (n <= 0) return;
      file.append(buffer, static_cast<size_t>(n));
    }
  });
  const uint64_t deadline = loop_->now_us() + 10'000'000;
  while (frontend_->recording_in_gap() && loop_->now_us() < deadline)
    loop_->run_once(std::min(deadline, loop_->now_us() + 100'000));
  EXPECT_FALSE(frontend_->recording_in_gap());
  frontend_->flush();
  std::string trouble;
  EXPECT_FALSE(frontend_->stop_recording(trouble));
  EXPECT_NE(trouble.find("octets de l'affichage manquent"), std::string::npos) << trouble;
  frontend_->stop();
  disk.join();
  close(pipe_fds[0]);

  const CastRecording recording = read_cast(file);
  ASSERT_TRUE(recording.ok) << recording.error;
  VtermScreen played(25, 80);
  play(recording, played);
  const auto shown = terminal(25, 80);
  EXPECT_EQ(played.row_text(3, 12), "image finale");
  for (int row : {3, 10, 23}) EXPECT_EQ(played.row_text(row, 80), shown->row_text(row, 80));
}

}  // namespace

#else
TEST(RecordingOnPty, NeedsLibvterm) {
  GTEST_SKIP() << "libvterm-dev is not installed";
}
#endif
