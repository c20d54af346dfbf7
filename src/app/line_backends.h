// The wires of the four serial ports, as ZOKA_COM1..ZOKA_COM4 name them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/event_loop.h"
#include "pc/line_backend.h"

class LineBackends {
 public:
  LineBackends() = default;
  ~LineBackends() { detach(); }
  LineBackends(const LineBackends&) = delete;
  LineBackends& operator=(const LineBackends&) = delete;

  // Builds each port's backend (unset: the built-in modem) and attaches it
  // to its UART. Returns one line for standard error per port that could
  // not be set up; that port is then absent, as a missing card would be.
  std::vector<std::string> attach_from_environment(host::EventLoop& loop);
  void detach();

 private:
  std::unique_ptr<pc::LineBackend> backends_[5];
};
