// pty: a pseudo-terminal whose slave another program opens as if it were
// a serial device (a second terminal program, socat, lrzsz...). Carrier
// while someone holds the slave open; the master reports POLLHUP when
// nobody does. The slave starts in raw mode, as a serial line would.
#pragma once
#include <string>

#include "host/line/stream_line.h"

namespace host {

class PtyLine final : public StreamLine {
 public:
  explicit PtyLine(EventLoop& loop) : StreamLine(loop, "pty") {}
  ~PtyLine() override;

  // Returns "" or the reason it failed.
  std::string open();
  const std::string& slave_path() const { return slave_path_; }

  pc::ModemInputs modem_inputs() override;

  // How often a pty that nobody holds is looked at again.
  static constexpr uint64_t kRecheck_us = 100'000;

 private:
  void slave_gone();
  void recheck();

  std::string slave_path_;
  EventLoop::Id recheck_timer_ = 0;
};

}  // namespace host
