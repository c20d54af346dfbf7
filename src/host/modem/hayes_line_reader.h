// Gathers AT command lines from the bytes a program sends to a modem in
// command mode: waits for "AT" (either case), keeps what follows until the
// carriage return (S3), applies backspace (S5), and knows "A/" (repeat the
// last line). Lines are bounded; an overlong one is reported as such.
#pragma once
#include <cstdint>
#include <string>

namespace host {

class HayesLineReader {
 public:
  enum class Event { kNone, kLine, kRepeat, kOverflow };
  static constexpr size_t kMaxLine = 255;

  // One byte from the program. kLine: line() holds the text after "AT".
  Event feed(uint8_t byte, uint8_t carriage_return, uint8_t backspace);
  const std::string& line() const { return line_; }
  void reset();

 private:
  enum class State : uint8_t { kIdle, kGotA, kInLine } state_ = State::kIdle;
  std::string line_;
  bool overflow_ = false;
};

}  // namespace host
