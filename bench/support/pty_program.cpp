#include "support/pty_program.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace zoka_bench {

std::string program_path() {
  // Another build of the program, to compare two builds in one run.
  if (const char* other = std::getenv("ZOKA_BENCH_PROGRAM"); other && *other) return other;
  return std::string(ZOKA_BINARY_DIR) + "/zoka";
}

PtyProgram::PtyProgram(const std::string& path, const std::vector<std::string>& environment,
                       int cols, int rows, const std::vector<std::string>& args) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(cols);
  size.ws_row = static_cast<unsigned short>(rows);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    setenv("TERM", "xterm-256color", 1);
    for (const auto& assignment : environment) putenv(strdup(assignment.c_str()));
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
}

PtyProgram::~PtyProgram() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    drain_for(std::chrono::milliseconds(200));
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

bool PtyProgram::read_until(const std::string& marker, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  char buffer[65536];
  for (bool last_look = false;;) {
    if (auto at = window_.find(marker); at != std::string::npos) {
      window_.erase(0, at + marker.size());  // what follows may hold the next marker
      return true;
    }
    if (last_look) return false;
    // Rounded up, and one last look once the time is over: output that is
    // already there is read, however little time was left.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    last_look = left <= 0;
    pollfd pfd{master_, POLLIN, 0};
    if (poll(&pfd, 1, static_cast<int>(std::max<int64_t>(left, 0))) <= 0) continue;
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    total_output_ += static_cast<size_t>(n);
    window_.append(buffer, static_cast<size_t>(n));
    if (window_.size() > 2 * 65536) window_.erase(0, window_.size() - 65536);
  }
}

void PtyProgram::drain_for(std::chrono::milliseconds duration) {
  read_until(std::string("\x01\x02never\x03", 8), duration);
}

bool PtyProgram::read_some(std::string& out, std::chrono::milliseconds timeout) {
  pollfd pfd{master_, POLLIN, 0};
  if (poll(&pfd, 1, static_cast<int>(timeout.count())) <= 0) return true;
  char buffer[65536];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  total_output_ += static_cast<size_t>(n);
  out.append(buffer, static_cast<size_t>(n));
  return true;
}

void PtyProgram::type(const std::string& bytes) {
  ssize_t ignored = write(master_, bytes.data(), bytes.size());
  (void)ignored;
}

double PtyProgram::cpu_seconds() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields after the command name in parentheses; utime and stime are 14 and 15.
  auto close_paren = content.rfind(')');
  if (close_paren == std::string::npos) return 0;
  std::istringstream fields(content.substr(close_paren + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace zoka_bench
