#include "host/print/printers.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "host/print/ansi_picture.h"
#include "host/print/console_font.h"
#include "host/print/png_picture.h"
#include "host/terminal/host_tty.h"

extern char** environ;

namespace host {
namespace {

// A screen is a few kilobytes: a job larger than this is not a screen.
constexpr size_t kSpoolJobLimit = 64 * 1024;

bool ends_with(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, suffix) == 0;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string find_lp() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string dirs = path;
  size_t start = 0;
  for (;;) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
    const std::string candidate = (dir.empty() ? "." : dir) + "/lp";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

// A printer that does not take a byte within this time is not taking it.
constexpr int kPrinterWaitMs = 2000;

// The notice names the file wherever the program was started from.
std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char here[PATH_MAX];
  return ::getcwd(here, sizeof here) ? std::string(here) + "/" + path : path;
}

bool write_file(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool written = write_fully(fd, bytes.data(), bytes.size());
  return ::close(fd) == 0 && written;
}

class PicturePrinter final : public pc::PrinterDevice {
 public:
  PicturePrinter(std::string path, PictureKind kind) : path_(std::move(path)), kind_(kind) {}
  bool start_job() override { return false; }
  bool put(uint8_t) override { return false; }
  bool end_job() override { return false; }
  bool takes_pictures() const override { return true; }
  std::string last_output() const override { return written_; }
  bool print_picture(const pc::ScreenPicture& picture) override {
    const std::string path = free_picture_path(path_);
    written_ = absolute(path);
    switch (kind_) {
      case PictureKind::kAnsi:
        return write_file(path, ansi_picture(picture, std::time(nullptr)));
      case PictureKind::kText:
        return write_file(path, text_picture(picture));
      case PictureKind::kPng: {
        const std::vector<ConsoleFont>& fonts = this->fonts();
        if (fonts.empty()) return false;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return false;  // claimed, so that no other print takes the name
        ::close(fd);
        return write_png(path, render_picture(picture, fonts));
      }
    }
    return false;
  }

 private:
  // Loaded at the first PNG; fonts of another height than the first are
  // left out.
  const std::vector<ConsoleFont>& fonts() {
    if (!fonts_loaded_) {
      fonts_loaded_ = true;
      for (const std::string& path : picture_font_paths()) {
        ConsoleFont font;
        if (!font.load(path)) continue;
        if (!fonts_.empty() && font.height() != fonts_.front().height()) continue;
        fonts_.push_back(std::move(font));
      }
    }
    return fonts_;
  }

  std::string path_;
  std::string written_;
  PictureKind kind_;
  bool fonts_loaded_ = false;
  std::vector<ConsoleFont> fonts_;
};

// The file may be a FIFO or a device: its open does not wait for a reader
// (none is a printer off line), and a byte it does not take in time ends
// the job. A reader gone away is EPIPE, SIGPIPE being ignored.
class FilePrinter final : public pc::PrinterDevice {
 public:
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}
  ~FilePrinter() override { end_job(); }
  std::string last_output() const override { return absolute(path_); }
  bool start_job() override {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                 0666);
    failed_ = false;
    return fd_ >= 0;
  }
  bool put(uint8_t byte) override {
    if (fd_ < 0 || failed_) return false;
    for (;;) {
      const ssize_t n = ::write(fd_, &byte, 1);
      if (n == 1) return true;
      if (n < 0 && errno == EINTR) continue;
      struct pollfd p = {fd_, POLLOUT, 0};
      if (n < 0 && errno == EAGAIN && ::poll(&p, 1, kPrinterWaitMs) > 0 && (p.revents & POLLOUT))
        continue;
      failed_ = true;
      return false;
    }
  }
  bool end_job() override {
    if (fd_ < 0) return false;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed && !failed_;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool failed_ = false;
};

// The job is gathered, then handed to lp on its standard input (its own
// messages go nowhere: the screen is ours).
class SpoolPrinter final : public pc::PrinterDevice {
 public:
  SpoolPrinter(std::string lp, std::chrono::milliseconds patience)
      : lp_(std::move(lp)), patience_(patience) {}
  std::string last_output() const override { return "lp"; }
  bool start_job() override {
    job_.clear();
    return true;
  }
  bool put(uint8_t byte) override {
    if (job_.size() >= kSpoolJobLimit) return false;
    job_ += static_cast<char>(byte);
    return true;
  }
  bool end_job() override {
    const bool spooled = !job_.empty() && spool();
    job_.clear();
    return spooled;
  }

 private:
  // True when lp took the whole job and said it was queued (status 0).
  bool spool() {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // lp gets SIGPIPE and SIGXFSZ as programs normally have them, not
    // ignored as here.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Its own group: one that hangs is ended with whatever it started.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    std::string name = "lp";
    std::string silent = "-s";
    char* argv[] = {name.data(), silent.data(), nullptr};
    pid_t pid = -1;
    const bool spawned = posix_spawn(&pid, lp_.c_str(), &actions, &attributes, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipe_fds[0]);
    if (!spawned) {
      ::close(pipe_fds[1]);
      return false;
    }
    // A spooler that neither reads nor ends (its server gone) must not hold
    // the program: past the patience it is ended and the print fails.
    const auto deadline = std::chrono::steady_clock::now() + patience_;
    const bool written = write_until(pipe_fds[1], deadline);
    ::close(pipe_fds[1]);
    int status = 0;
    if (!wait_exit_until(pid, deadline, status)) {
      ::kill(-pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return false;
    }
    return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  static int left_ms(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
  }

  bool write_until(int fd, std::chrono::steady_clock::time_point deadline) {
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) return false;
    size_t done = 0;
    while (done < job_.size()) {
      const ssize_t n = ::write(fd, job_.data() + done, job_.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || errno != EAGAIN) return false;
      pollfd room{fd, POLLOUT, 0};
      if (::poll(&room, 1, left_ms(deadline)) == 0) return false;
    }
    return true;
  }

  // True once the child has ended (its wait status in `status`), false when
  // the deadline came first.
  static bool wait_exit_until(pid_t pid, std::chrono::steady_clock::time_point deadline,
                              int& status) {
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
      const pid_t got = ::waitpid(pid, &status, ended >= 0 ? WNOHANG : 0);
      if (got == pid) break;
      if (got < 0 && errno != EINTR) {
        status = -1;  // not a status of a child that ended well
        break;
      }
      if (got == 0) {
        pollfd done{ended, POLLIN, 0};
        if (::poll(&done, 1, left_ms(deadline)) == 0) {
          ::close(ended);
          return false;
        }
      }
    }
    if (ended >= 0) ::close(ended);
    return true;
  }

  std::string lp_;
  std::chrono::milliseconds patience_;
  std::string job_;
};

}  // namespace

std::string free_picture_path(const std::string& path) {
  if (!exists(path)) return path;
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = has_ext ? path.substr(0, dot) : path;
  const std::string ext = has_ext ? path.substr(dot) : "";
  for (int n = 1; n < 10000; ++n) {
    const std::string candidate = stem + "-" + std::to_string(n) + ext;
    if (!exists(candidate)) return candidate;
  }
  return path;  // taken: the exclusive create then fails
}

std::unique_ptr<pc::PrinterDevice> make_picture_printer(const std::string& path, PictureKind kind) {
  return std::make_unique<PicturePrinter>(path, kind);
}

std::unique_ptr<pc::PrinterDevice> make_file_printer(const std::string& path) {
  return std::make_unique<FilePrinter>(path);
}

std::unique_ptr<pc::PrinterDevice> make_spool_printer(const std::string& lp_path,
                                                      std::chrono::milliseconds patience) {
  return std::make_unique<SpoolPrinter>(lp_path, patience);
}

std::unique_ptr<pc::PrinterDevice> printer_from_environment() {
  const char* setting = std::getenv("ZOKA_PRINTER");
  if (setting != nullptr && *setting) {
    const std::string path = setting;
    if (ends_with(path, ".ans")) return make_picture_printer(path, PictureKind::kAnsi);
    if (ends_with(path, ".png")) return make_picture_printer(path, PictureKind::kPng);
    if (ends_with(path, ".txt")) return make_picture_printer(path, PictureKind::kText);
    return make_file_printer(path);
  }
  const std::string lp = find_lp();
  if (!lp.empty()) return make_spool_printer(lp);
  return nullptr;
}

}  // namespace host
