// pty: a pseudo-terminal whose slave another program opens as if it were
// a serial device (a second terminal program, socat, lrzsz...). Carrier
// while someone holds the slave open; the master reports POLLHUP when
// nobody does. The slave starts in raw mode, as a serial line would.
// Given a link path, a symbolic link there names the slave while the line
// lasts, so that the other program finds it under a fixed name.
#pragma once
#include <string>

#include "host/line/stream_line.h"

namespace host {

class PtyLine final : public StreamLine {
 public:
  explicit PtyLine(EventLoop& loop, std::string link_path = {})
      : StreamLine(loop, "pty"), link_path_(std::move(link_path)) {}
  ~PtyLine() override;

  // Returns "" or the reason it failed. The link replaces a symbolic link
  // left at its path (by a run that was killed) but nothing else.
  std::string open();
  const std::string& slave_path() const { return slave_path_; }
  std::string attach_path() const override { return slave_path_; }
  std::string attach_link() const override { return link_made_ ? link_path_ : std::string(); }

  pc::ModemInputs modem_inputs() override;
  size_t write_room() override;
  size_t write(const uint8_t* bytes, size_t count) override;

  // How often a pty that nobody holds is looked at again.
  static constexpr uint64_t kRecheck_us = 100'000;

 private:
  void slave_gone();
  void recheck();
  // True when someone holds the slave now.
  bool slave_held() const;
  // Before a byte is dropped on a wire that looks dead: the slave may have
  // been opened since the last look.
  void look_for_slave();

  std::string make_link();

  std::string slave_path_;
  std::string link_path_;
  bool link_made_ = false;
  EventLoop::Id recheck_timer_ = 0;
};

}  // namespace host
