// Helpers for backend tests on the real clock: pump the loop until
// something holds, push bytes out, collect what comes back.
#pragma once
#include <chrono>
#include <functional>
#include <string>

#include "host/event_loop.h"
#include "pc/line_backend.h"

namespace host::testing {

inline bool pump_until(EventLoop& loop, const std::function<bool()>& condition,
                       int timeout_ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    loop.run_once(loop.now_us() + 10'000);
  }
  return true;
}

inline void send_all(EventLoop& loop, pc::LineBackend& line, const std::string& bytes) {
  size_t done = 0;
  pump_until(loop, [&] {
    done += line.write(reinterpret_cast<const uint8_t*>(bytes.data()) + done, bytes.size() - done);
    return done == bytes.size();
  });
}

// Reads until `expected` has been seen at the end of what arrived, or the
// time-out; returns everything read.
inline std::string read_until(EventLoop& loop, pc::LineBackend& line, const std::string& expected,
                              int timeout_ms = 5000) {
  std::string got;
  pump_until(
      loop,
      [&] {
        uint8_t buffer[512];
        size_t n;
        while ((n = line.read(buffer, sizeof buffer)) > 0) {
          got.append(reinterpret_cast<char*>(buffer), n);
        }
        return got.find(expected) != std::string::npos;
      },
      timeout_ms);
  return got;
}

}  // namespace host::testing
