// Reads what a file descriptor has now, waiting at most `wait_ms` for the
// first bytes (the far end of a pty line in tests).
#pragma once
#include <poll.h>
#include <unistd.h>

#include <string>

namespace zoka_test {

inline std::string read_available(int fd, int wait_ms) {
  std::string out;
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, wait_ms) > 0 && (p.revents & POLLIN)) {
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
    wait_ms = 0;
  }
  return out;
}

}  // namespace zoka_test
