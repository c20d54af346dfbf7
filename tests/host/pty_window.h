// A pty's window changed as a terminal changes it, and the front-end's
// event loop given the turn that takes the change in.
#pragma once
#include <signal.h>
#include <sys/ioctl.h>

#include "host/event_loop.h"

namespace zoka_test {

inline void resize_pty_window(int master, host::EventLoop& loop, int cols, int rows) {
  struct winsize size = {static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0,
                         0};
  ioctl(master, TIOCSWINSZ, &size);
  raise(SIGWINCH);  // the test process is not the terminal's foreground job
  loop.run_once(loop.now_us());
}

}  // namespace zoka_test
