// Received bytes of a serial device read with PARMRK: the kernel writes a
// byte that came with a parity or framing error as FF 00 byte, a break as
// FF 00 00, and a real FF as FF FF. The decoder gives each byte back once,
// with what the kernel marked on it.
#pragma once
#include <cstdint>

namespace host {

class MarkedErrorDecoder {
 public:
  enum class Mark : uint8_t { kNone, kError, kBreak };
  struct Output {
    uint8_t count = 0;  // 0, 1 or 2 bytes out
    uint8_t bytes[2] = {};
    Mark mark = Mark::kNone;  // of the last byte out
  };

  Output feed(uint8_t byte);
  // A marker has started and waits for its next byte.
  bool inside_marker() const { return state_ != State::kPlain; }

 private:
  enum class State : uint8_t { kPlain, kAfterFf, kAfterFf00 } state_ = State::kPlain;
};

}  // namespace host
