// Runs a command in a detached tmux session of its own (private server
// socket) so that end-to-end tests can type into the real program and read
// its screen as a user would.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace zoka_test {

class TmuxSession {
 public:
  // Starts `command` (run by the shell) in a cols x rows window, with the
  // extra environment assignments given as "NAME=value".
  TmuxSession(const std::string& command, const std::vector<std::string>& environment = {},
              int cols = 80, int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux send-keys: literal text, or key names such as "Enter", "M-z".
  void type(const std::string& text);
  void press(const std::string& key_name);
  // The window changed as a user drags it.
  void resize(int cols, int rows);

  // The visible pane as text lines (UTF-8).
  std::string capture() const;
  // The same with the terminal's SGR sequences of the colours kept.
  std::string capture_with_colours() const;
  // Waits until the pane shows `marker` or the time-out passes.
  bool wait_for(const std::string& marker,
                std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Waits until the pane no longer shows `marker` or the time-out passes.
  bool wait_until_gone(const std::string& marker,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Waits until the pane's text makes `holds` true or the time-out passes.
  bool wait_for_pane(const std::function<bool(const std::string&)>& holds,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // A tmux format of the pane ("#{alternate_on}", "#{cursor_flag}"...).
  std::string pane_format(const std::string& format) const;
  // True while the command is still running in the pane.
  bool running() const;
  bool wait_until_exited(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  std::string tmux(const std::string& args) const;
  std::string socket_;
};

// Path of the built program (ZOKA_TEST_PROGRAM when set).
std::string zoka_binary();

}  // namespace zoka_test
