// The byte link under the ZMODEM frame layer and the YMODEM batch blocks:
// the line port in the program (zmodem_port_link), a byte string in tests
// and fuzz targets. Received bytes pass through a small buffer here, so a
// decoder can take a run of plain bytes at once; bytes are only read ahead
// when a decoder asks for a block (fill), which it does inside data
// subpackets, where the peer's next bytes still belong to the session.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

constexpr int kZmLinkTimeout = -2;

class ZmLink {
 public:
  virtual ~ZmLink() = default;
  // The next received byte, or kZmLinkTimeout after `timeout_tenths`.
  int read_byte(int timeout_tenths) {
    if (in_at_ < in_count_) return in_[in_at_++];
    if (recording_ && record_full()) return kZmLinkTimeout;
    const int c = read_one(timeout_tenths);
    if (recording_ && c >= 0) record_[recorded_++] = static_cast<uint8_t>(c);
    return c;
  }
  bool bytes_waiting() { return in_at_ < in_count_ || source_waiting(); }
  // Waits like read_byte until at least one byte is buffered, then takes
  // what has arrived; false on time-out.
  bool fill(int timeout_tenths) {
    if (in_at_ < in_count_) return true;
    in_at_ = 0;
    size_t room = sizeof in_;
    if (recording_) room = std::min(room, sizeof record_ - recorded_);
    in_count_ = room == 0 ? 0 : read_block(in_, room, timeout_tenths);
    if (recording_)
      for (size_t i = 0; i < in_count_; ++i) record_[recorded_++] = in_[i];
    return in_count_ > 0;
  }
  // Until the first header whose check held, what is taken from the line
  // may be text a false start caught: it is kept (a bounded copy) so that
  // it can go back to the terminal. When the copy is full, reads answer as
  // a silent line, which ends the receive before it eats more.
  void start_recording() {
    recording_ = true;
    recorded_ = 0;
  }
  void stop_recording() {
    recording_ = false;
    recorded_ = 0;
  }
  bool recording() const { return recording_; }
  bool record_full() const { return recorded_ == sizeof record_; }
  const uint8_t* recorded(size_t& count) const {
    count = recorded_;
    return record_;
  }
  // Hands the recorded bytes back to the line's reader, ahead of what it
  // has not read yet, and ends the recording.
  virtual void give_back() { stop_recording(); }
  // The buffered bytes not read yet; consume() takes `count` of them.
  const uint8_t* buffered(size_t& count) const {
    count = in_count_ - in_at_;
    return in_ + in_at_;
  }
  void consume(size_t count) { in_at_ += count; }
  void flush_rx() {
    in_at_ = in_count_ = 0;
    stop_recording();
    discard_rx();
  }

  // Called each time a wait for the line wakes up (the windows keep their
  // progress moving through long subpackets); may be empty.
  std::function<void()> while_waiting;
  // Bytes queued for the line that have not left yet.
  virtual size_t tx_pending() { return 0; }

  virtual void send(const uint8_t* bytes, size_t count) = 0;
  virtual void send_break() {}
  virtual void pause_ms(int ms) {}
  // Returns once the transmit queue has room for `bytes` or the peer has
  // sent something, so that a streaming sender hears a repositioning
  // before it queues more.
  virtual void wait_room_or_input(size_t bytes) {}
  // Throws away what waits to be sent (bytes queued for the line after a
  // receiver asked to go back are wasted line time).
  virtual void flush_tx() {}
  // Line speed in bauds (the garbage budget grows with it).
  virtual uint32_t speed() { return 0; }

 protected:
  // One byte from the source, or kZmLinkTimeout.
  virtual int read_one(int timeout_tenths) = 0;
  // At least one byte (waiting up to `timeout_tenths`) and at most `max`;
  // 0 on time-out.
  virtual size_t read_block(uint8_t* buffer, size_t max, int timeout_tenths) {
    const int c = read_one(timeout_tenths);
    if (c < 0 || max == 0) return 0;
    buffer[0] = static_cast<uint8_t>(c);
    return 1;
  }
  virtual bool source_waiting() = 0;
  virtual void discard_rx() {}

 private:
  uint8_t in_[2048];
  // Larger than what a sender puts before its first header, smaller than
  // the line's receive queue.
  uint8_t record_[4096];
  size_t recorded_ = 0;
  bool recording_ = false;
  size_t in_at_ = 0;
  size_t in_count_ = 0;
};
