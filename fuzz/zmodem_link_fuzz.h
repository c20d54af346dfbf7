// A ZmLink that reads the fuzzer's bytes and drops what is sent; the end
// of the input is a time-out.
#pragma once
#include <cstddef>
#include <cstdint>

#include "transfer/zmodem_link.h"

class FuzzLink : public ZmLink {
 public:
  FuzzLink(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int read_byte(int) override { return at_ < size_ ? data_[at_++] : kZmLinkTimeout; }
  bool bytes_waiting() override { return at_ < size_; }
  void send(const uint8_t*, size_t) override {}
  uint32_t speed() override { return 2400; }
  bool done() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};
