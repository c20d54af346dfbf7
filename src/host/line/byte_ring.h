// A fixed-capacity FIFO of bytes: the bounded buffers between the host's
// descriptors and the emulated UARTs. Contiguous spans let a read() or
// write() system call work on the ring directly.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace host {

class ByteRing {
 public:
  explicit ByteRing(size_t capacity) : storage_(capacity) {}

  size_t size() const { return count_; }
  size_t capacity() const { return storage_.size(); }
  size_t room() const { return storage_.size() - count_; }
  bool empty() const { return count_ == 0; }
  bool full() const { return count_ == storage_.size(); }
  void clear() { head_ = count_ = 0; }

  size_t push(const uint8_t* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
      auto span = writable_span();
      if (span.empty()) break;
      const size_t n = std::min(span.size(), count - done);
      std::memcpy(span.data(), bytes + done, n);
      commit(n);
      done += n;
    }
    return done;
  }
  bool push(uint8_t byte) { return push(&byte, 1) == 1; }

  size_t pop(uint8_t* out, size_t max) {
    size_t done = 0;
    while (done < max) {
      auto span = readable_span();
      if (span.empty()) break;
      const size_t n = std::min(span.size(), max - done);
      std::memcpy(out + done, span.data(), n);
      consume(n);
      done += n;
    }
    return done;
  }

  uint8_t front() const { return storage_[head_]; }

  // The oldest bytes, as far as they are contiguous.
  std::span<const uint8_t> readable_span() const {
    return {storage_.data() + head_, std::min(count_, storage_.size() - head_)};
  }
  void consume(size_t n) {
    n = std::min(n, count_);
    head_ = (head_ + n) % storage_.size();
    count_ -= n;
    if (count_ == 0) head_ = 0;  // keeps the next spans long
  }

  // Free space after the newest byte, as far as it is contiguous.
  std::span<uint8_t> writable_span() {
    if (full()) return {};
    const size_t tail = (head_ + count_) % storage_.size();
    const size_t end = tail >= head_ ? storage_.size() : head_;
    return {storage_.data() + tail, end - tail};
  }
  void commit(size_t n) { count_ += std::min(n, room()); }

 private:
  std::vector<uint8_t> storage_;
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace host
