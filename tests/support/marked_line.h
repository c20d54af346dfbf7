// A TestLine that hands over bytes as a serial device backend does: a read
// ends at each byte that came with a line condition (parity, framing,
// break, overrun), which last_byte_errors() then reports.
#pragma once
#include <deque>
#include <utility>

#include "support/test_line.h"

namespace zoka_test {

class MarkedLine : public TestLine {
 public:
  void add(uint8_t byte, uint8_t conditions = 0) { bytes_.emplace_back(byte, conditions); }
  size_t read(uint8_t* buffer, size_t max) override {
    last_ = 0;
    size_t n = 0;
    while (n < max && !bytes_.empty()) {
      const auto [byte, conditions] = bytes_.front();
      bytes_.pop_front();
      buffer[n++] = byte;
      if (conditions != 0) {
        last_ = conditions;
        break;
      }
    }
    return n;
  }
  uint8_t last_byte_errors() override { return last_; }
  size_t left() const { return bytes_.size(); }

 private:
  std::deque<std::pair<uint8_t, uint8_t>> bytes_;
  uint8_t last_ = 0;
};

}  // namespace zoka_test
