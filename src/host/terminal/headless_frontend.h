// The front-end of in-process tests: no host terminal, the same lazy
// take-over rule as the real one (DOS standard output is kept as text
// until the emulated screen first shows something, then goes to the BIOS
// teletype), and the screen read back as text and attributes.
#pragma once
#include <string>

#include "host/event_loop.h"
#include "host/terminal/frame.h"

namespace host {

class HeadlessFrontend {
 public:
  // With a loop, the take-over is checked before every poll; without one,
  // refresh() does it.
  explicit HeadlessFrontend(EventLoop* loop = nullptr);
  ~HeadlessFrontend();
  HeadlessFrontend(const HeadlessFrontend&) = delete;
  HeadlessFrontend& operator=(const HeadlessFrontend&) = delete;

  void refresh();
  bool screen_taken() const { return screen_taken_; }
  // What the program wrote to standard output before the take-over
  // (bounded: the first kStdoutLimit bytes).
  static constexpr size_t kStdoutLimit = 1 << 20;
  const std::string& stdout_text() const { return stdout_text_; }

  Frame frame() const { return capture_frame(); }
  std::string dump() const;
  std::string text() const;
  std::string row(int row) const;

 private:
  static void capture_stdout(const char* text);

  EventLoop* loop_;
  EventLoop::Id hook_ = 0;
  bool screen_taken_ = false;
  std::string stdout_text_;
  void (*previous_writer_)(const char*) = nullptr;
};

}  // namespace host
