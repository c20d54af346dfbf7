// A ZmLink that reads the fuzzer's bytes and drops what is sent; the end
// of the input is a time-out.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "transfer/zmodem/zmodem_link.h"

class FuzzLink : public ZmLink {
 public:
  FuzzLink(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  void send(const uint8_t*, size_t) override {}
  uint32_t speed() override { return 2400; }
  bool done() { return !bytes_waiting(); }

 protected:
  int read_one(int) override { return at_ < size_ ? data_[at_++] : kZmLinkTimeout; }
  // Short blocks of changing length, so that runs cross block ends.
  size_t read_block(uint8_t* buffer, size_t max, int) override {
    size_t count = std::min({max, size_ - at_, size_t{1} + at_ % 7});
    for (size_t i = 0; i < count; ++i) buffer[i] = data_[at_++];
    return count;
  }
  bool source_waiting() override { return at_ < size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};
