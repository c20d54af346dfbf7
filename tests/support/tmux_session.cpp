#include "support/tmux_session.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace zoka_test {
namespace {

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  pclose(pipe);
  return out;
}

std::string quote(const std::string& text) {
  std::string q = "'";
  for (char c : text) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

}  // namespace

std::string zoka_binary() {
  // ZOKA_TEST_PROGRAM runs the end-to-end tests against another build
  // (the Release one) with the same test binary.
  if (const char* program = std::getenv("ZOKA_TEST_PROGRAM"); program && *program) return program;
  return std::string(ZOKA_BINARY_DIR) + "/zoka";
}

TmuxSession::TmuxSession(const std::string& command, const std::vector<std::string>& environment,
                         int cols, int rows) {
  static int counter = 0;
  socket_ = "zoka-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  std::string env;
  for (const auto& assignment : environment) env += "export " + quote(assignment) + "; ";
  // remain-on-exit keeps the pane (and its last picture) after the program ends.
  tmux("-f /dev/null new-session -d -s main -x " + std::to_string(cols) + " -y " +
       std::to_string(rows) + " " + quote(env + "TERM=xterm-256color; " + command));
  tmux("set-option -t main remain-on-exit on");
}

TmuxSession::~TmuxSession() {
  tmux("kill-server");
}

std::string TmuxSession::tmux(const std::string& args) const {
  return run("tmux -L " + socket_ + " " + args + " 2>/dev/null");
}

void TmuxSession::type(const std::string& text) {
  tmux("send-keys -t main -l " + quote(text));
}

void TmuxSession::press(const std::string& key_name) {
  tmux("send-keys -t main " + key_name);
}

void TmuxSession::resize(int cols, int rows) {
  tmux("resize-window -t main -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

std::string TmuxSession::capture() const {
  return tmux("capture-pane -p -t main");
}

std::string TmuxSession::capture_with_colours() const {
  return tmux("capture-pane -e -p -t main");
}

bool TmuxSession::wait_for(const std::string& marker, std::chrono::milliseconds timeout) const {
  return wait_for_pane(
      [&](const std::string& pane) { return pane.find(marker) != std::string::npos; }, timeout);
}

bool TmuxSession::wait_until_gone(const std::string& marker,
                                  std::chrono::milliseconds timeout) const {
  return wait_for_pane(
      [&](const std::string& pane) { return pane.find(marker) == std::string::npos; }, timeout);
}

bool TmuxSession::wait_for_pane(const std::function<bool(const std::string&)>& holds,
                                std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (holds(capture())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string TmuxSession::pane_format(const std::string& format) const {
  std::string value = tmux("display-message -p -t main " + quote(format));
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

bool TmuxSession::running() const {
  return tmux("display-message -p -t main '#{pane_dead}'").rfind("0", 0) == 0;
}

bool TmuxSession::wait_until_exited(std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!running()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace zoka_test
