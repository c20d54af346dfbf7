#include "host/terminal/headless_frontend.h"

#include <algorithm>
#include <cstring>

#include "host/terminal/screen_dump.h"
#include "host/terminal/teletype_stdout.h"
#include "pc/dos.h"
#include "pc/video.h"

namespace host {
namespace {

HeadlessFrontend* g_headless = nullptr;

}  // namespace

HeadlessFrontend::HeadlessFrontend(EventLoop* loop) : loop_(loop) {
  g_headless = this;
  previous_writer_ = pc::stdout_writer();
  pc::set_stdout_writer(capture_stdout);
  if (loop_ != nullptr)
    hook_ = loop_->add_pre_poll_hook([this](uint64_t) {
      refresh();
      return kNoDeadline;
    });
}

HeadlessFrontend::~HeadlessFrontend() {
  if (loop_ != nullptr) loop_->remove_pre_poll_hook(hook_);
  if (g_headless == this) g_headless = nullptr;
  pc::set_stdout_writer(previous_writer_);
}

void HeadlessFrontend::capture_stdout(const char* text) {
  if (g_headless == nullptr) return;
  std::string& out = g_headless->stdout_text_;
  const size_t room = kStdoutLimit - out.size();
  out.append(text, std::min(room, std::strlen(text)));
}

void HeadlessFrontend::refresh() {
  if (screen_taken_ || is_blank(capture_frame())) return;
  screen_taken_ = true;
  pc::set_stdout_writer(teletype_stdout_writer);
}

std::string HeadlessFrontend::dump() const {
  return screen_dump(frame());
}

std::string HeadlessFrontend::text() const {
  return screen_text(frame());
}

std::string HeadlessFrontend::row(int row) const {
  return screen_row_text(frame(), row);
}

}  // namespace host
