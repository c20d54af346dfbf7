#include "host/line/fd_stream.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace host {

FdStream::FdStream(EventLoop& loop, size_t rx_capacity, size_t tx_capacity)
    : loop_(loop), rx_(rx_capacity), tx_(tx_capacity) {}

FdStream::~FdStream() {
  close();
}

void FdStream::open(int fd, TelnetCodec* codec) {
  close();
  fd_ = fd;
  codec_ = codec;
  hung_up_ = false;
  is_socket_ = true;
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  watch_ = loop_.watch_fd(fd, 0, [this](short revents) { handle(revents); });
  // A row-mode change is told to a telnet server that asked for the size,
  // before the program sleeps on the change it just made.
  if (codec_)
    window_hook_ = loop_.add_pre_poll_hook([this](uint64_t) {
      if (fd_ >= 0 && !hung_up_ && tx_.room() >= TelnetCodec::kMaxReportBytes) {
        const std::string report = codec_->later_reports();
        if (!report.empty()) write_raw(report);
      }
      return kNoDeadline;
    });
  events_ = 0;
  update_events();
}

void FdStream::close() {
  if (fd_ < 0) return;
  loop_.unwatch(watch_);
  if (window_hook_) loop_.remove_pre_poll_hook(window_hook_);
  window_hook_ = 0;
  ::close(fd_);
  fd_ = -1;
  rx_.clear();
  tx_.clear();
}

void FdStream::resume() {
  hung_up_ = false;
  update_events();
}

void FdStream::set_reading(bool on) {
  reading_ = on;
  update_events();
}

void FdStream::update_events() {
  if (fd_ < 0) return;
  short events = 0;
  if (!hung_up_) {
    // With telnet, answers to negotiation need room in the send ring.
    const bool reply_room =
        !codec_ || tx_.room() >= TelnetCodec::kMaxReplyPerByte + TelnetCodec::kMaxReportBytes;
    if (reading_ && !rx_.full() && reply_room) events |= POLLIN;
    if (!tx_.empty()) events |= POLLOUT;
  }
  // Writes and reads come many times between two polls and mostly change
  // nothing: the loop's table is looked up only for a change.
  if (events == events_) return;
  events_ = events;
  loop_.set_events(watch_, events);
}

size_t FdStream::read(uint8_t* out, size_t max) {
  if (!reading_) return 0;  // held back, as a modem holds its data while RTS is off
  const bool was_full = rx_.full();
  const size_t n = rx_.pop(out, max);
  if (was_full && n > 0) update_events();
  return n;
}

size_t FdStream::write_room() const {
  if (fd_ < 0 || hung_up_) return 0;
  return codec_ ? tx_.room() / 2 : tx_.room();  // IAC and bare CR take two
}

size_t FdStream::write(const uint8_t* bytes, size_t count) {
  if (fd_ < 0 || hung_up_) return 0;
  size_t taken = 0;
  if (!codec_) {
    taken = tx_.push(bytes, count);
  } else {
    while (taken < count) {
      auto span = tx_.writable_span();
      if (span.empty()) break;
      size_t written = 0;
      const size_t n =
          codec_->encode(bytes + taken, count - taken, span.data(), span.size(), &written);
      tx_.commit(written);
      taken += n;
      if (n == 0) {
        // A two-byte sequence at the end of the contiguous span: go
        // through a scratch pair so that it may wrap around.
        uint8_t pair[2];
        const size_t m = codec_->encode(bytes + taken, 1, pair, sizeof pair, &written);
        if (m == 0 || tx_.room() < written) break;
        tx_.push(pair, written);
        ++taken;
      }
    }
  }
  if (taken > 0) update_events();
  return taken;
}

bool FdStream::write_raw(const std::string& bytes) {
  if (fd_ < 0 || tx_.room() < bytes.size()) return false;
  tx_.push(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  update_events();
  return true;
}

void FdStream::handle(short revents) {
  if (revents & POLLOUT) flush();
  if (fd_ >= 0 && !hung_up_ && (revents & (POLLIN | POLLHUP | POLLERR))) fill();
  update_events();
}

void FdStream::fill() {
  uint8_t wire[4096];
  for (int round = 0; round < 2 && !rx_.full(); ++round) {
    auto span = rx_.writable_span();
    size_t want = span.size();
    if (codec_)
      want = std::min({rx_.room(), sizeof wire,
                       (tx_.room() - std::min(tx_.room(), TelnetCodec::kMaxReportBytes)) /
                           TelnetCodec::kMaxReplyPerByte});
    if (want == 0) return;
    const ssize_t n = ::read(fd_, codec_ ? wire : span.data(), want);
    if (n == 0) return hang_up();
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
      return hang_up();
    }
    if (!codec_) {
      rx_.commit(static_cast<size_t>(n));
    } else {
      std::string replies;
      size_t offset = 0;
      while (offset < static_cast<size_t>(n)) {
        auto out = rx_.writable_span();
        if (out.empty()) break;  // cannot happen: data never outgrows the wire
        size_t produced = 0;
        offset += codec_->decode(wire + offset, static_cast<size_t>(n) - offset, out.data(),
                                 out.size(), &produced, replies);
        rx_.commit(produced);
      }
      tx_.push(reinterpret_cast<const uint8_t*>(replies.data()), replies.size());
    }
    if (static_cast<size_t>(n) < want) return;  // drained for now
  }
}

ssize_t FdStream::send_some(const uint8_t* bytes, size_t count) {
  if (is_socket_) {
    // MSG_NOSIGNAL: a peer that went away is a hang-up, not a SIGPIPE.
    const ssize_t n = ::send(fd_, bytes, count, MSG_NOSIGNAL);
    if (n >= 0 || errno != ENOTSOCK) return n;
    is_socket_ = false;
  }
  return ::write(fd_, bytes, count);
}

void FdStream::flush() {
  while (!tx_.empty()) {
    auto span = tx_.readable_span();
    const ssize_t n = send_some(span.data(), span.size());
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
      return hang_up();
    }
    tx_.consume(static_cast<size_t>(n));
    if (static_cast<size_t>(n) < span.size()) return;
  }
}

void FdStream::hang_up() {
  hung_up_ = true;
  tx_.clear();  // nobody is there to take it
  update_events();
  if (on_hangup_) on_hangup_();
}

}  // namespace host
