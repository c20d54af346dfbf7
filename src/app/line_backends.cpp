#include "app/line_backends.h"

#include "pc/uart.h"

std::vector<std::string> LineBackends::attach_from_environment(host::EventLoop& loop) {
  std::vector<std::string> errors;
  return errors;
}

void LineBackends::detach() {
  for (int com = 1; com <= 4; ++com) {
    if (!backends_[com]) continue;
    pc::uart(com).attach(nullptr);
    backends_[com].reset();
  }
}
