#include "host/child_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/event_loop.h"
#include "host/terminal/glyphs.h"
#include "host/terminal/host_tty.h"
#include "host/terminal/terminal_frontend.h"
#include "pc/dos.h"
#include "pc/machine.h"

extern char** environ;

namespace host {
namespace {

EventLoop* g_loop = nullptr;
TerminalFrontend* g_frontend = nullptr;

bool executable(const std::string& path) {
  return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string dirs = path;
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir =
        dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (executable(candidate)) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

std::string utf8_of_cp437(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n')
      out += "\r\n";
    else
      append_glyph(out, static_cast<uint8_t>(*p));
  }
  return out;
}

// The terminal's foreground belongs to the child while it runs; giving it
// back is done from the background, where SIGTTOU must not stop us.
void set_foreground(int tty_fd, pid_t group) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  ::tcsetpgrp(tty_fd, group);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// Blocks in the event loop (the emulated PC serving its interrupts) until
// `fd` is readable.
void wait_readable(int fd) {
  bool ready = false;
  const EventLoop::Id watch = g_loop->watch_fd(fd, POLLIN, [&ready](short) { ready = true; });
  while (!ready) pc::wait_for_event(pc::kForever);
  g_loop->unwatch(watch);
}

void on_child_changed(int) {
  if (g_loop != nullptr) g_loop->wake();
}

// SIGCHLD wakes the loop while a child runs: it tells of a stop as well as
// of the end, where a pidfd tells only of the end.
class ChildSignalWatch {
 public:
  ChildSignalWatch() {
    struct sigaction action {};
    action.sa_handler = on_child_changed;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGCHLD, &action, &previous_);
  }
  ~ChildSignalWatch() { ::sigaction(SIGCHLD, &previous_, nullptr); }
  ChildSignalWatch(const ChildSignalWatch&) = delete;
  ChildSignalWatch& operator=(const ChildSignalWatch&) = delete;

 private:
  struct sigaction previous_ {};
};

// The child was stopped from the keyboard (Ctrl-Z): stop with it, as the
// shell above us expects of a job, and carry on together once continued.
// With no job control above (our group orphaned) the kernel discards the
// stop, and the child simply goes on: it must never be left stopped while
// we wait for it.
void stop_with_child(pid_t pid, int tty_fd, bool job_control) {
  if (job_control) set_foreground(tty_fd, ::getpgrp());
  struct sigaction stop_now {
  }, previous{};
  stop_now.sa_handler = SIG_DFL;
  sigemptyset(&stop_now.sa_mask);
  ::sigaction(SIGTSTP, &stop_now, &previous);
  ::raise(SIGTSTP);
  ::sigaction(SIGTSTP, &previous, nullptr);
  if (job_control) set_foreground(tty_fd, pid);
  ::kill(job_control ? -pid : pid, SIGCONT);
}

int wait_child(pid_t pid, int tty_fd, bool job_control) {
  const ChildSignalWatch watch;
  for (;;) {
    int status = 0;
    const pid_t got = ::waitpid(pid, &status, WNOHANG | WUNTRACED);
    if (got == pid && WIFSTOPPED(status)) {
      stop_with_child(pid, tty_fd, job_control);
      continue;
    }
    if (got == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (got < 0 && errno != EINTR) return -1;
    // A SIGCHLD between the look above and this wait has already woken it.
    if (got == 0) pc::wait_for_event(pc::kForever);
  }
}

// The prompt at the bottom of the child's screen, then one key (what one
// read brings: a whole escape sequence is one key).
void prompt_for_key(int in_fd, int out_fd, const char* prompt) {
  struct termios saved {};
  const bool tty = ::tcgetattr(in_fd, &saved) == 0;
  if (tty) {
    struct termios raw = saved;
    raw.c_lflag &= ~(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(in_fd, TCSANOW, &raw);
  }
  const std::string text = "\r\n\x1b[5;1;37;40m" + utf8_of_cp437(prompt) + "\x1b[0m";
  write_fully(out_fd, text.data(), text.size());
  wait_readable(in_fd);
  char bytes[64];
  (void)!::read(in_fd, bytes, sizeof bytes);
  write_fully(out_fd, "\r\n", 2);
  if (tty) ::tcsetattr(in_fd, TCSANOW, &saved);
}

// Runs `words` as a child that has the terminal: its own process group in
// the foreground where we own it, the program's descriptors closed but
// `keep_fd`; the loop keeps turning until it ends.
pc::ChildRun run_on_terminal(std::vector<std::string> words, int keep_fd, const char* notice,
                             const char* wait_prompt) {
  pc::ChildRun run;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  TerminalFrontend* frontend = g_frontend;
  const int in_fd = frontend ? frontend->in_fd() : 0;
  const int out_fd = frontend ? frontend->out_fd() : 1;
  // Job control only where we own the terminal's foreground.
  const bool job_control = frontend && ::isatty(in_fd) && ::tcgetpgrp(in_fd) == ::getpgrp();
  if (frontend) frontend->give_terminal_to_child();
  if (notice != nullptr) {
    if (frontend) {
      const std::string text = utf8_of_cp437(notice);
      write_fully(out_fd, text.data(), text.size());
    } else {
      pc::dos_write_stdout(notice);
    }
  }

  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls until the exec.
    if (job_control) {
      ::setpgid(0, 0);
      sigset_t block, old;
      sigemptyset(&block);
      sigaddset(&block, SIGTTOU);
      sigprocmask(SIG_BLOCK, &block, &old);
      ::tcsetpgrp(in_fd, ::getpid());
      sigprocmask(SIG_SETMASK, &old, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
    // The lines and the loop stay ours; only the shared descriptor goes on.
    if (keep_fd > 3) ::syscall(SYS_close_range, 3u, static_cast<unsigned>(keep_fd - 1), 0u);
    ::syscall(SYS_close_range, static_cast<unsigned>(keep_fd >= 3 ? keep_fd + 1 : 3), ~0u, 0u);
    ::execve(argv[0], argv.data(), environ);
    _exit(127);
  }
  if (pid > 0) {
    if (job_control) {
      ::setpgid(pid, pid);  // also from here: whichever runs first
      set_foreground(in_fd, pid);
    }
    run.status = wait_child(pid, in_fd, job_control);
    // execve failing in the child is a program that could not be run.
    run.started = run.status != 127;
    if (job_control) set_foreground(in_fd, ::getpgrp());
  }
  if (frontend && wait_prompt != nullptr) {
    prompt_for_key(in_fd, out_fd, wait_prompt);
    run.prompt_shown = true;
  }
  if (frontend) frontend->take_terminal_back();
  return run;
}

pc::ChildRun run_child(const char* interpreter, const char* command, const char* notice,
                       const char* wait_prompt) {
  std::vector<std::string> words = {host_interpreter(interpreter)};
  if (command != nullptr) words.insert(words.end(), {"-c", command});
  pc::ChildRun run = run_on_terminal(std::move(words), -1, notice, wait_prompt);
  // An interpreter ran even when the command it was given was not found.
  if (run.status == 127) run.started = true;
  return run;
}

pc::ProgramRun run_program(const char* path, const std::vector<std::string>& args, int shared_fd) {
  std::vector<std::string> words = {path};
  words.insert(words.end(), args.begin(), args.end());
  const pc::ChildRun run = run_on_terminal(std::move(words), shared_fd, nullptr, nullptr);
  return {.started = run.started, .status = run.status};
}

}  // namespace

std::string host_interpreter(const char* interpreter) {
  const std::string name = interpreter != nullptr ? interpreter : "";
  if (name.find('/') != std::string::npos) {
    if (executable(name)) return name;
  } else if (!name.empty()) {
    const std::string found = find_on_path(name);
    if (!found.empty()) return found;
  }
  const char* shell = std::getenv("SHELL");
  if (shell != nullptr && executable(shell)) return shell;
  return "/bin/sh";
}

void install_child_runner(EventLoop& loop, TerminalFrontend* frontend) {
  g_loop = &loop;
  g_frontend = frontend;
  pc::set_child_runner(run_child);
  pc::set_program_runner(run_program);
}

}  // namespace host
