// A ZmLink over byte strings: what the peer "sends" is queued in advance,
// with silences between bytes; what the frame layer sends is kept.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen.h"
#include "transfer/zmodem/zmodem_link.h"

namespace zoka_test {

class StringLink : public ZmLink {
 public:
  void feed(std::string_view bytes) {
    for (unsigned char c : bytes) input_.push_back(c);
  }
  // The peer says nothing for `tenths` tenths of a second.
  void silence(int tenths) { input_.push_back(-tenths); }

  void send(const uint8_t* bytes, size_t count) override {
    sent.append(reinterpret_cast<const char*>(bytes), count);
  }
  uint32_t speed() override { return speed_bauds; }

  // Moves what was sent into the input, as a loop-back line would.
  void loop_back() {
    feed(sent);
    sent.clear();
  }

  std::string sent;
  uint32_t speed_bauds = 0;
  // The tenths of the peer's silences the reader has waited through.
  int waited_tenths = 0;

 protected:
  int read_one(int timeout_tenths) override {
    for (;;) {
      if (input_.empty()) return kZmLinkTimeout;
      int& next = input_.front();
      if (next >= 0) {
        const int byte = next;
        input_.pop_front();
        return byte;
      }
      if (-next > timeout_tenths) {
        next += timeout_tenths;
        waited_tenths += timeout_tenths;
        return kZmLinkTimeout;
      }
      waited_tenths -= next;
      input_.pop_front();
    }
  }
  // Everything up to the next silence.
  size_t read_block(uint8_t* buffer, size_t max, int timeout_tenths) override {
    const int first = read_one(timeout_tenths);
    if (first < 0 || max == 0) return 0;
    size_t count = 0;
    buffer[count++] = static_cast<uint8_t>(first);
    while (count < max && source_waiting()) {
      buffer[count++] = static_cast<uint8_t>(input_.front());
      input_.pop_front();
    }
    return count;
  }
  bool source_waiting() override { return !input_.empty() && input_.front() >= 0; }

 protected:
  std::deque<int> input_;
};

// Keeps every text the batch window's message line showed whenever the
// program sent something.
class WatchingLink : public StringLink {
 public:
  void send(const uint8_t* bytes, size_t count) override {
    StringLink::send(bytes, count);
    std::string now;
    for (int col = kMessageCol; col < kMessageCol + kMessageWidth; ++col)
      now += static_cast<char>(read_char_at(col, kMessageRow));
    if (messages.empty() || messages.back() != now) messages.push_back(now);
  }
  bool showed(const std::string& text) const {
    for (const std::string& m : messages)
      if (m.compare(0, text.size(), text) == 0) return true;
    return false;
  }
  static constexpr int kMessageCol = 24, kMessageRow = 19, kMessageWidth = 31;
  std::vector<std::string> messages;
};

}  // namespace zoka_test
