// The terminal front-end on a real pseudo-terminal: what it draws, read
// back through a real terminal emulator, and the host terminal given back
// as it was found, on a normal stop and when a signal ends the program.
#include <gtest/gtest.h>

#ifdef ZOKA_HAVE_VTERM
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "host/clock.h"
#include "host/event_loop.h"
#include "host/terminal/terminal_frontend.h"
#include "pc/dos.h"
#include "pc/host_window.h"
#include "pc/keyboard.h"
#include "pc/video.h"
#include "pty_window.h"
#include "terminal_vterm.h"

namespace {

using zoka_test::VtermScreen;

constexpr char kSync[] = "\x1b[0m#SYNC#";

void put_text(int col, int row, const char* cp437, uint8_t attr) {
  uint8_t* cell = pc::video_memory() + 2 * (row * 80 + col);
  for (; *cp437 != '\0'; ++cp437, cell += 2) {
    cell[0] = static_cast<uint8_t>(*cp437);
    cell[1] = attr;
  }
}

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

class FrontendOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    struct winsize size = {25, 80, 0, 0};
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    ASSERT_EQ(tcgetattr(slave_, &original_), 0);
    pc::bios_set_video_mode(3);
  }
  void TearDown() override {
    frontend_.reset();
    close(master_);
    close(slave_);
  }

  void start(host::Clock& clock) {
    loop_ = std::make_unique<host::EventLoop>(clock);
    host::TerminalFrontend::Options options;
    options.in_fd = slave_;
    options.out_fd = slave_;
    options.depth = host::ColourDepth::kTrueColour;
    frontend_ = std::make_unique<host::TerminalFrontend>(*loop_, options);
    std::string error;
    ASSERT_TRUE(frontend_->start(error)) << error;
  }

  // Everything written to the terminal so far: a marker written after it
  // on the same terminal tells when it has all come through.
  std::string output() {
    write(slave_, kSync, sizeof kSync - 1);
    std::string all;
    while (all.find(kSync) == std::string::npos) {
      struct pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      all.append(buffer, static_cast<size_t>(n));
    }
    const size_t at = all.find(kSync);
    EXPECT_NE(at, std::string::npos) << "the terminal went quiet";
    return at == std::string::npos ? all : all.substr(0, at);
  }

  void resize(int cols, int rows) { zoka_test::resize_pty_window(master_, *loop_, cols, rows); }

  int master_ = -1;
  int slave_ = -1;
  termios original_{};
  host::RealClock real_clock_;
  std::unique_ptr<host::EventLoop> loop_;
  std::unique_ptr<host::TerminalFrontend> frontend_;
};

TEST_F(FrontendOnPty, DrawsAKnownScreen) {
  put_text(0, 0, "Bonjour \x82t\x82", 0x1F);  // "Bonjour été"
  put_text(0, 1, "\xC9\xCD\xBB", 0x4E);       // ╔═╗
  put_text(10, 2, "clignote", 0x8E);
  put_text(0, 3, "brun", 0x06);
  pc::bios_set_cursor_position(4, 5);
  pc::bios_set_cursor_shape(4, 7);  // insert-mode shape
  start(real_clock_);
  frontend_->flush();
  VtermScreen screen(25, 80);
  screen.feed(output());

  EXPECT_TRUE(screen.alternate_screen());
  EXPECT_EQ(screen.row_text(0, 12), "Bonjour été ");
  EXPECT_EQ(screen.row_text(1, 3), "╔═╗");
  const VTermScreenCell title = screen.cell(0, 0);
  EXPECT_EQ(VtermScreen::index_of(title.fg), 15);  // white
  EXPECT_EQ(VtermScreen::index_of(title.bg), 4);   // ANSI blue
  const VTermScreenCell box = screen.cell(1, 1);
  EXPECT_EQ(VtermScreen::index_of(box.fg), 11);  // yellow
  EXPECT_EQ(VtermScreen::index_of(box.bg), 1);   // red
  const VTermScreenCell blinking = screen.cell(10, 2);
  EXPECT_TRUE(blinking.attrs.blink);
  EXPECT_FALSE(screen.cell(0, 0).attrs.blink);
  EXPECT_EQ(VtermScreen::index_of(screen.cell(0, 3).fg), 3);
  EXPECT_EQ(screen.cursor().col, 4);
  EXPECT_EQ(screen.cursor().row, 5);
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
}

TEST_F(FrontendOnPty, APaletteRegisterChangeShowsInTrueColour) {
  put_text(0, 0, "brun", 0x06);
  pc::bios_set_palette_register(6, 0x26);
  start(real_clock_);
  frontend_->flush();
  VtermScreen screen(25, 80);
  screen.feed(output());
  EXPECT_EQ(VtermScreen::rgb_of(screen.cell(0, 0).fg), "255,170,0");
}

TEST_F(FrontendOnPty, TakesTheScreenOnlyWhenThereIsSomethingToShow) {
  start(real_clock_);
  loop_->run_once(loop_->now_us());
  frontend_->flush();
  EXPECT_FALSE(frontend_->screen_taken());
  EXPECT_EQ(output(), "\x1b=") << "only the keypad mode before the screen is taken";

  pc::bios_set_cursor_position(3, 3);  // a moved cursor alone is no picture
  loop_->run_once(loop_->now_us());
  EXPECT_FALSE(frontend_->screen_taken());

  put_text(0, 0, "ZOKA", 0x07);
  loop_->run_once(loop_->now_us());
  EXPECT_TRUE(frontend_->screen_taken());
  const std::string drawn = output();
  EXPECT_NE(drawn.find("\x1b[?1049h"), std::string::npos);

  // From now on DOS standard output is written on the emulated screen.
  pc::bios_set_cursor_position(0, 10);
  pc::dos_write_stdout("fin\n");
  EXPECT_EQ(pc::video_memory()[2 * 10 * 80], 'f');
  EXPECT_EQ(pc::video_state().cursor_row, 11);
  EXPECT_EQ(pc::video_state().cursor_col, 0);
}

TEST_F(FrontendOnPty, RedrawsOnlyWhatChanged) {
  for (int row = 0; row < 25; ++row) put_text(0, row, "................................", 0x17);
  start(real_clock_);
  frontend_->flush();
  VtermScreen screen(25, 80);
  const std::string first = output();
  screen.feed(first);

  put_text(20, 12, "X", 0x4F);
  frontend_->flush();
  const std::string second = output();
  screen.feed(second);
  EXPECT_LT(second.size(), 60u) << second;
  EXPECT_EQ(screen.glyph(20, 12), U'X');
  EXPECT_EQ(screen.glyph(19, 12), U'.');
  EXPECT_EQ(screen.glyph(21, 12), U'.');

  frontend_->flush();
  EXPECT_EQ(output(), "") << "nothing changed, nothing written";
}

TEST_F(FrontendOnPty, DrawsAtMostAtFrameRate) {
  host::SimulatedClock clock;
  put_text(0, 0, "A", 0x07);
  start(clock);
  loop_->run_once(clock.now_us());
  ASSERT_TRUE(frontend_->screen_taken());
  output();
  const uint64_t first_frame_us = clock.now_us();

  put_text(1, 0, "B", 0x07);
  loop_->run_once(host::kNoDeadline);  // too soon: the loop sleeps to the next frame
  EXPECT_EQ(output(), "");
  EXPECT_EQ(clock.now_us(), first_frame_us + 1'000'000 / 60);
  loop_->run_once(clock.now_us());
  EXPECT_NE(output().find('B'), std::string::npos);

  // At rest nothing asks for a wake-up.
  const uint64_t before = clock.now_us();
  loop_->run_once(before + 5'000'000);
  EXPECT_EQ(clock.now_us(), before + 5'000'000);
  EXPECT_EQ(output(), "");
}

TEST_F(FrontendOnPty, ASmallTerminalShowsWhatFitsAndANotice) {
  for (int row = 0; row < 25; ++row) {
    char text[81];
    std::snprintf(text, sizeof text, "%02d%078d", row, 0);
    put_text(0, row, text, 0x07);
  }
  VtermScreen screen(25, 80);
  start(real_clock_);
  // The notice is worded to fit the row it is shown on.
  struct Case {
    int cols, rows;
    const char* notice;
  } cases[] = {
      {60, 20, " Fenêtre trop petite : il faut 80x25, elle fait 60x20 "},
      {40, 10, " Fenêtre trop petite : il faut 80x25 "},
      {12, 5, "80x25"},
  };
  for (const Case& c : cases) {
    resize(c.cols, c.rows);
    screen.resize(c.rows, c.cols);
    frontend_->flush();
    screen.feed(output());
    EXPECT_EQ(screen.row_text(0, 2), "00") << c.cols;
    char last_shown[16];
    std::snprintf(last_shown, sizeof last_shown, "%02d", c.rows - 2);
    EXPECT_EQ(screen.row_text(c.rows - 2, 2), last_shown) << c.cols;
    const std::string row = screen.row_text(c.rows - 1, c.cols);
    EXPECT_EQ(row.substr(0, std::string(c.notice).size()), c.notice) << row;
  }

  resize(80, 25);
  screen.resize(25, 80);
  frontend_->flush();
  screen.feed(output());
  EXPECT_EQ(screen.row_text(19, 2), "19");
  EXPECT_EQ(screen.row_text(24, 2), "24");
  EXPECT_EQ(screen.glyph(79, 24), U'0');
}

pc::ShortWindowRow row_to_give_way = pc::ShortWindowRow::kLast;

// The 80x24 window on the 25-row mode: no notice, every row but the one the
// program lets go, and a change of that choice alone is drawn.
TEST_F(FrontendOnPty, AWindowOneRowShortShowsAllRowsButTheOneThatGivesWay) {
  for (int row = 0; row < 25; ++row) {
    char text[81];
    std::snprintf(text, sizeof text, "%02d%078d", row, 0);
    put_text(0, row, text, 0x07);
  }
  pc::set_short_window_chooser([] { return row_to_give_way; });
  pc::bios_set_cursor_position(3, 24);
  VtermScreen screen(24, 80);
  start(real_clock_);
  resize(80, 24);
  EXPECT_EQ(pc::host_window_rows(), 24);
  EXPECT_TRUE(pc::host_window_one_row_short());
  struct Case {
    pc::ShortWindowRow give_way;
    const char* first;  // the rows the top and the two bottom host rows show
    const char* next_to_last;
    const char* last;
  } cases[] = {
      {pc::ShortWindowRow::kLast, "00", "22", "23"},
      {pc::ShortWindowRow::kFirst, "01", "23", "24"},
      {pc::ShortWindowRow::kNextToLast, "00", "22", "24"},
  };
  for (const Case& c : cases) {
    row_to_give_way = c.give_way;
    frontend_->flush();
    screen.feed(output());
    EXPECT_EQ(screen.row_text(0, 2), c.first) << c.last;
    EXPECT_EQ(screen.row_text(22, 2), c.next_to_last) << c.last;
    EXPECT_EQ(screen.row_text(23, 2), c.last) << c.last;
    EXPECT_EQ(screen.glyph(79, 23), U'0');  // the whole row, no notice
    // The cursor is shown only where its row is.
    EXPECT_EQ(screen.cursor_visible(), std::string(c.last) == "24") << c.last;
    if (screen.cursor_visible()) {
      EXPECT_EQ(screen.cursor().row, 23);
    }
  }

  // A window open: of the last two rows the one with less text gives way,
  // a frame's bottom line counting as none.
  row_to_give_way = pc::ShortWindowRow::kEmptier;
  put_text(0, 23, std::string(80, ' ').c_str(), 0x07);
  put_text(0, 24, std::string(80, '\xDC').c_str(), 0x17);
  put_text(20, 24, "[ESPACE]", 0x17);
  frontend_->flush();
  screen.feed(output());
  EXPECT_EQ(screen.row_text(23, 28).substr(20 * 3), "[ESPACE]");
  put_text(0, 23, "a row with more text than the last one", 0x07);
  frontend_->flush();
  screen.feed(output());
  EXPECT_EQ(screen.row_text(23, 5), "a row");
  pc::set_short_window_chooser(nullptr);
}

TEST_F(FrontendOnPty, KeysFromTheTerminalReachTheKeyboard) {
  start(real_clock_);
  write(master_, "\x1bx\xc3\xa9\x1b", 5);
  // ALT-X and é at once; the lone ESC after its delay.
  const uint64_t give_up = loop_->now_us() + 2'000'000;
  while (pc::pending_key_events() < 3 && loop_->now_us() < give_up) loop_->run_once(give_up);
  ASSERT_EQ(pc::pending_key_events(), 3u);
  pc::deliver_key_events();
  EXPECT_EQ(pc::bios_read_key(), 0x2D00);
  EXPECT_EQ(pc::bios_read_key(), 0x0382);
  EXPECT_EQ(pc::bios_read_key(), 0x011B);
}

TEST_F(FrontendOnPty, APasteLongerThanTheKeyQueuesLosesNothing) {
  start(real_clock_);
  std::string paste;
  for (int i = 0; i < 3000; ++i) paste += static_cast<char>('a' + i % 26);
  ASSERT_EQ(write(master_, paste.data(), paste.size()), static_cast<ssize_t>(paste.size()));
  std::string typed;
  const uint64_t give_up = loop_->now_us() + 10'000'000;
  bool queue_filled = false;
  while (typed.size() < paste.size() && loop_->now_us() < give_up) {
    // The program is busy for a few turns: the queue fills and reading
    // stops until it takes keys again.
    for (int turn = 0; turn < 4; ++turn) loop_->run_once(loop_->now_us() + 1000);
    queue_filled |= pc::pending_key_events() + 8 >= pc::kKeyEventQueueSize;
    while (pc::bios_key_available()) typed += static_cast<char>(pc::bios_read_key() & 0xFF);
  }
  EXPECT_TRUE(queue_filled);
  EXPECT_EQ(typed, paste);
}

std::string g_host_stdout;
void host_stdout_writer(const char* text) {
  g_host_stdout += text;
}

TEST_F(FrontendOnPty, StopRestoresTheTerminalAndLeavesThePicture) {
  pc::set_stdout_writer(host_stdout_writer);
  put_text(0, 0, "Au revoir", 0x1E);
  put_text(0, 2, "ZOKA", 0x07);
  start(real_clock_);
  termios raw{};
  tcgetattr(slave_, &raw);
  EXPECT_FALSE(same_settings(raw, original_));
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  frontend_->flush();
  frontend_->stop();

  termios after{};
  tcgetattr(slave_, &after);
  EXPECT_TRUE(same_settings(after, original_));
  const std::string out = output();
  EXPECT_NE(out.find("\x1b>"), std::string::npos) << "keypad back to numeric";
  VtermScreen screen(25, 80);
  screen.feed(out);
  EXPECT_FALSE(screen.alternate_screen());
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.row_text(0, 10), "Au revoir ");
  EXPECT_EQ(VtermScreen::index_of(screen.cell(0, 0).fg), 11);
  EXPECT_EQ(screen.row_text(2, 4), "ZOKA");
  EXPECT_EQ(screen.cursor().row, 3) << "the prompt comes after the last row shown";
  EXPECT_EQ(screen.cursor().col, 0);
  pc::dos_write_stdout("bye");
  EXPECT_EQ(g_host_stdout, "bye") << "standard output is the host's again";
  pc::set_stdout_writer(nullptr);
}

// Runs `ending` in a child process that has the screen taken on the pty;
// returns everything the child wrote and its wait status.
std::string run_child_until(int master, int slave, void (*ending)(), int& status) {
  const pid_t child = fork();
  if (child == 0) {
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 2);  // a sanitizer's report has no place in the test output
    put_text(0, 0, "Ecran du programme", 0x1F);
    host::RealClock clock;
    host::EventLoop loop(clock);
    host::TerminalFrontend::Options options;
    options.in_fd = slave;
    options.out_fd = slave;
    host::TerminalFrontend frontend(loop, options);
    std::string error;
    if (!frontend.start(error)) _exit(99);
    frontend.flush();
    ending();
    _exit(0);
  }
  std::string out;
  // Once reaped, the child is not asked for again: what it wrote is read
  // until the pty stays quiet.
  bool exited = false;
  for (;;) {
    struct pollfd p = {master, POLLIN, 0};
    if (!exited) exited = waitpid(child, &status, WNOHANG) == child;
    if (poll(&p, 1, exited ? 100 : 50) > 0) {
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) out.append(buffer, static_cast<size_t>(n));
    } else if (exited) {
      return out;
    }
  }
}

TEST_F(FrontendOnPty, TerminationSignalsRestoreTheTerminalThenEndTheProgram) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGALRM, SIGXCPU, SIGPROF}) {
    static int g_sig;
    g_sig = sig;
    int status = 0;
    const std::string out = run_child_until(
        master_, slave_, [] { raise(g_sig); }, status);
    ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(sig);
    EXPECT_EQ(WTERMSIG(status), sig);
    termios after{};
    tcgetattr(slave_, &after);
    EXPECT_TRUE(same_settings(after, original_)) << strsignal(sig);
    const size_t entered = out.find("\x1b[?1049h");
    const size_t left = out.rfind("\x1b[?1049l");
    ASSERT_NE(entered, std::string::npos) << strsignal(sig);
    ASSERT_NE(left, std::string::npos) << strsignal(sig);
    EXPECT_LT(entered, left);
    EXPECT_NE(out.find("\x1b[?25h", left), std::string::npos);
  }
}

TEST_F(FrontendOnPty, ACrashRestoresTheTerminalToo) {
  int status = 0;
  const std::string out = run_child_until(
      master_, slave_,
      [] {
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;  // a real fault, raised by the kernel
      },
      status);
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  termios after{};
  tcgetattr(slave_, &after);
  EXPECT_TRUE(same_settings(after, original_));
  EXPECT_NE(out.rfind("\x1b[?1049l"), std::string::npos);
}

TEST_F(FrontendOnPty, AnOutputThatIsNotATerminalIsRefused) {
  host::EventLoop loop(real_clock_);
  host::TerminalFrontend::Options options;
  options.in_fd = slave_;
  options.out_fd = open("/dev/null", O_WRONLY);
  host::TerminalFrontend frontend(loop, options);
  std::string error;
  EXPECT_FALSE(frontend.start(error));
  EXPECT_EQ(error, "la sortie standard n'est pas un terminal");
  close(options.out_fd);
}

}  // namespace

#else
TEST(FrontendOnPty, NeedsLibvterm) {
  GTEST_SKIP() << "libvterm-dev is not installed";
}
#endif
