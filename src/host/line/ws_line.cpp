#include "host/line/ws_line.h"

#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/net/nettle_library.h"
#include "host/net/openssl_library.h"

namespace host {

namespace {

// Room reported while the line is not open. write then claims every byte as taken and drops it, so
// a sender does not stall on a dead line.
constexpr size_t kDeadWireRoom = 4096;

}  // namespace

// wslay calls back through plain functions; each hands over to the line.
struct WsCallbacks {
  static WsLine& line(void* user) { return *static_cast<WsLine*>(user); }
  static ssize_t recv(wslay_event_context_ptr, uint8_t* buffer, size_t max, int, void* user) {
    return line(user).on_recv(buffer, max);
  }
  static ssize_t send(wslay_event_context_ptr, const uint8_t* bytes, size_t count, int,
                      void* user) {
    return line(user).on_send(bytes, count);
  }
  // Client frames have to be masked with a random key, so a failed or short getrandom is an error
  // and not a key filled in part.
  static int mask(wslay_event_context_ptr, uint8_t* buffer, size_t count, void*) {
    return getrandom(buffer, count, 0) == static_cast<ssize_t>(count) ? 0 : -1;
  }
  static void frame_start(wslay_event_context_ptr, const wslay_event_on_frame_recv_start_arg* arg,
                          void* user) {
    line(user).on_frame_start(arg->opcode);
  }
  static void frame_chunk(wslay_event_context_ptr, const wslay_event_on_frame_recv_chunk_arg* arg,
                          void* user) {
    line(user).on_frame_chunk(arg->data, arg->data_length);
  }
};

WsLine::WsLine(EventLoop& loop, WsUrl url)
    : CallLine(loop), url_(std::move(url)), connector_(loop) {}

WsLine::~WsLine() {
  // The pending connection and the flush timer hold callbacks that capture this, so both are
  // cancelled before the object goes away.
  connector_.cancel();
  if (flush_timer_) loop_.cancel_timer(flush_timer_);
  close_socket();
}

void WsLine::place_call(Done done) {
  done_ = std::move(done);
  // The upgrade's key needs nettle even in the clear; OpenSSL only wss://.
  lib_ = library_calls<WslayLibrary>();
  if (!lib_) return fail(CallFailure::kOther, library_missing<WslayLibrary>());
  if (!library_calls<NettleLibrary>())
    return fail(CallFailure::kOther, library_missing<NettleLibrary>());
  if (url_.tls && !library_calls<OpensslLibrary>())
    return fail(CallFailure::kOther, library_missing<OpensslLibrary>());
  state_ = State::kTcp;
  connector_.start(url_.address, [this](ConnectResult result) { tcp_done(std::move(result)); });
}

void WsLine::tcp_done(ConnectResult result) {
  if (!result.ok()) return fail(call_failure_of(result.failure), result.message);
  fd_ = result.fd;
  // One watch serves the whole connection: its callback drives the opening stages until kOpen and
  // the frames afterwards. It is set before TLS starts because update_events does nothing without
  // a watch.
  watch_ = loop_.watch_fd(fd_, POLLIN, [this](short) {
    if (state_ == State::kOpen) {
      pump();
    } else {
      step();
    }
  });
  request_ = make_ws_request(url_);
  state_ = State::kRequest;
  if (url_.tls) {
    tls_ = std::make_unique<TlsClient>();
    const std::string error = tls_->start(fd_, url_.address.host);
    if (!error.empty()) return fail(CallFailure::kOther, error);
    state_ = State::kTls;
  }
  step();
}

// Runs the opening stages until one has to wait for the server.
void WsLine::step() {
  // A break leaves only the switch, so the loop goes straight on with the new state; a return
  // waits for the next poll event. Bytes that are already there are thus used at once, without
  // another trip through the loop.
  for (;;) {
    switch (state_) {
      case State::kTls: {
        const TlsClient::Io io = tls_->handshake();
        tls_wants_write_ = io == TlsClient::Io::kWantWrite;
        if (io == TlsClient::Io::kDone) {
          state_ = State::kRequest;
          break;
        }
        if (io == TlsClient::Io::kFailed) {
          if (tls_->certificate_refused()) {
            return fail(CallFailure::kRejected, "certificat refusé : " + tls_->error());
          }
          return fail(CallFailure::kOther, "échec TLS : " + tls_->error());
        }
        return update_events();
      }
      case State::kRequest: {
        const std::string& text = request_.text;
        // Resumes after a partial write: if 150 bytes of a 200-byte request went out, the next
        // call starts at offset 150 and offers the last 50.
        const ssize_t n = wire_write(reinterpret_cast<const uint8_t*>(text.data()) + request_sent_,
                                     text.size() - request_sent_);
        if (n < 0) return fail(CallFailure::kOther, "connexion fermée par le serveur");
        request_sent_ += static_cast<size_t>(n);
        if (request_sent_ < text.size()) return update_events();
        state_ = State::kReply;
        break;
      }
      case State::kReply: {
        uint8_t buffer[1024];
        // Each read appends at most what is left of the limit, so reply_ cannot outgrow
        // kMaxWsReplyBytes and the subtraction cannot wrap.
        const size_t room = std::min(sizeof buffer, kMaxWsReplyBytes - reply_.size());
        const ssize_t n = wire_read(buffer, room);
        if (n < 0) return fail(CallFailure::kOther, "connexion fermée par le serveur");
        if (n == 0) return update_events();
        reply_.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
        const WsReply reply = parse_ws_reply(reply_, request_.key);
        if (reply.state == WsReply::State::kIncomplete) break;
        if (reply.state == WsReply::State::kRefused) {
          return fail(CallFailure::kDenied, reply.reason);
        }
        // The server may send frames right behind its reply. With 180 bytes read and a head of
        // 150, the last 30 are kept for on_recv, which hands them to wslay before it reads the
        // socket again.
        leftover_ = reply_.substr(reply.head_bytes);
        reply_.clear();
        open_frames();
        if (!frames_) return fail(CallFailure::kOther, "mémoire épuisée");
        state_ = State::kOpen;
        return went_through();
      }
      case State::kIdle:
      case State::kTcp:
      case State::kOpen:
      case State::kEnded:
        return;
    }
  }
}

void WsLine::open_frames() {
  static const wslay_event_callbacks callbacks = {
      WsCallbacks::recv,        WsCallbacks::send, WsCallbacks::mask, WsCallbacks::frame_start,
      WsCallbacks::frame_chunk, nullptr,           nullptr,
  };
  // The line itself is the user pointer that each callback gets back. On failure frames_ stays
  // null, which step checks to end the call.
  if (lib_->wslay_event_context_client_init(&frames_, &callbacks, this) != 0) {
    frames_ = nullptr;
    return;
  }
  // Payload goes to the ring as it comes: nothing is gathered into whole
  // messages, so no message size needs a limit of its own.
  lib_->wslay_event_config_set_no_buffering(frames_, 1);
}

ssize_t WsLine::wire_read(uint8_t* buffer, size_t max) {
  if (tls_) {
    TlsClient::Io io = TlsClient::Io::kDone;
    const ssize_t n = tls_->read(buffer, max, &io);
    if (n > 0) return n;
    // TLS can need to write before it can go on reading; the flag makes update_events wait for
    // POLLOUT too.
    if (io == TlsClient::Io::kWantWrite) tls_wants_write_ = true;
    return io == TlsClient::Io::kFailed ? -1 : 0;
  }
  // A result of 0 is the peer's orderly close and counts as the end, like a real error. An
  // interrupted call is treated as would-block and tried again later.
  const ssize_t n = ::recv(fd_, buffer, max, 0);
  if (n > 0) return n;
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
  return -1;
}

ssize_t WsLine::wire_write(const uint8_t* bytes, size_t count) {
  if (count == 0) return 0;
  if (tls_) {
    TlsClient::Io io = TlsClient::Io::kDone;
    const ssize_t n = tls_->write(bytes, count, &io);
    if (n > 0) return n;
    return io == TlsClient::Io::kFailed ? -1 : 0;
  }
  // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE, which
  // by default kills the program.
  const ssize_t n = ::send(fd_, bytes, count, MSG_NOSIGNAL);
  if (n >= 0) return n;
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
  return -1;
}

// At most `recv_budget_` wire bytes per turn: the payload they carry can
// only be smaller, so it always fits the receive ring. A ping goes on only
// while nothing waits to go out (then its pong is the only one); bytes from
// a ping that may not pass on wait in leftover_ until the queue is empty.
ssize_t WsLine::on_recv(uint8_t* buffer, size_t max) {
  const size_t allowed = std::min(max, recv_budget_);
  if (allowed == 0) {
    maybe_buffered_ = true;
    lib_->wslay_event_set_error(frames_, WSLAY_ERR_WOULDBLOCK);
    return -1;
  }
  const bool from_leftover = !leftover_.empty();
  ssize_t n;
  if (from_leftover) {
    n = static_cast<ssize_t>(std::min(allowed, leftover_.size()));
    std::copy_n(leftover_.data(), n, buffer);
  } else {
    n = wire_read(buffer, allowed);
  }
  if (n > 0) {
    const bool ping_allowed = lib_->wslay_event_get_queued_msg_count(frames_) == 0;
    const size_t passed = gate_.pass(buffer, static_cast<size_t>(n), ping_allowed);
    if (from_leftover) {
      leftover_.erase(0, passed);
    } else {
      leftover_.assign(reinterpret_cast<char*>(buffer) + passed, static_cast<size_t>(n) - passed);
    }
    n = static_cast<ssize_t>(passed);
  }
  if (n > 0) {
    recv_budget_ -= static_cast<size_t>(n);
    return n;
  }
  if (n == 0 && !leftover_.empty()) maybe_buffered_ = true;  // a ping waits for its turn
  lib_->wslay_event_set_error(frames_, n == 0 ? WSLAY_ERR_WOULDBLOCK : WSLAY_ERR_CALLBACK_FAILURE);
  return -1;
}

ssize_t WsLine::on_send(const uint8_t* bytes, size_t count) {
  const ssize_t n = wire_write(bytes, count);
  if (n > 0) return n;
  lib_->wslay_event_set_error(frames_, n == 0 ? WSLAY_ERR_WOULDBLOCK : WSLAY_ERR_CALLBACK_FAILURE);
  return -1;
}

void WsLine::on_frame_start(uint8_t opcode) {
  // Ping, pong and close frames can carry a payload too, which must not reach the line. A
  // continuation frame leaves last_was_text_ alone, as it belongs to a message whose kind is
  // already known.
  frame_is_data_ = opcode == WSLAY_TEXT_FRAME || opcode == WSLAY_BINARY_FRAME ||
                   opcode == WSLAY_CONTINUATION_FRAME;
  if (opcode == WSLAY_TEXT_FRAME) last_was_text_ = true;
  if (opcode == WSLAY_BINARY_FRAME) last_was_text_ = false;
}

void WsLine::on_frame_chunk(const uint8_t* data, size_t count) {
  if (frame_is_data_) rx_.push(data, count);
}

// Bytes sent are answered in the kind of message the server last sent:
// text while it sends text (if the bytes are plain ASCII, so the text stays
// valid UTF-8), else binary.
void WsLine::queue_sent_bytes() {
  if (tx_.empty() || !frames_) return;
  std::string bytes(tx_.size(), '\0');
  tx_.pop(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
  // After a text message from the server, "ABC" goes back as text, but a batch holding one byte
  // 0xE9 goes out whole as binary.
  const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  wslay_event_msg message{};
  message.opcode = last_was_text_ && ascii ? WSLAY_TEXT_FRAME : WSLAY_BINARY_FRAME;
  message.msg = reinterpret_cast<const uint8_t*>(bytes.data());
  message.msg_length = bytes.size();
  if (lib_->wslay_event_queue_msg(frames_, &message) != 0) peer_gone_ = true;
}

void WsLine::pump() {
  if (state_ != State::kOpen || peer_gone_) return update_events();
  maybe_buffered_ = false;
  // Sending first: what leaves makes room for a ping's pong.
  if (lib_->wslay_event_want_write(frames_) && lib_->wslay_event_send(frames_) != 0)
    peer_gone_ = true;
  if (peer_gone_) {
    close_socket();
    return update_events();
  }
  if (reading_ && !outgoing_full() && lib_->wslay_event_want_read(frames_)) {
    recv_budget_ = rx_.room();
    tls_wants_write_ = false;
    if (lib_->wslay_event_recv(frames_) != 0) peer_gone_ = true;
    if (tls_ && tls_->pending()) maybe_buffered_ = true;
  } else {
    maybe_buffered_ = true;
  }
  queue_sent_bytes();
  if (!peer_gone_ && lib_->wslay_event_want_write(frames_) &&
      lib_->wslay_event_send(frames_) != 0) {
    peer_gone_ = true;
  }
  // A close seen and answered, or the socket's end: nothing more comes.
  if (!lib_->wslay_event_want_read(frames_) && !lib_->wslay_event_want_write(frames_))
    peer_gone_ = true;
  if (peer_gone_) close_socket();
  // A ping kept back can go now that everything has left: in the next turn,
  // as no socket event will come for bytes already read.
  if (!peer_gone_ && !leftover_.empty() && reading_ &&
      lib_->wslay_event_get_queued_msg_count(frames_) == 0)
    pump_next_turn();
  update_events();
}

void WsLine::pump_next_turn() {
  if (flush_timer_) return;
  flush_timer_ = loop_.add_timer(loop_.now_us(), [this] {
    flush_timer_ = 0;
    pump();
  });
}

// wslay holds more than the line lets it: reading would only queue pongs.
bool WsLine::outgoing_full() const {
  return lib_->wslay_event_get_queued_msg_length(frames_) >= kMaxQueued ||
         (!leftover_.empty() && lib_->wslay_event_get_queued_msg_count(frames_) > 0);
}

void WsLine::update_events() {
  if (!watch_) return;
  short events = 0;
  switch (state_) {
    case State::kTls:
      events = tls_wants_write_ ? POLLOUT : POLLIN;
      break;
    case State::kRequest:
      events = POLLOUT;
      break;
    case State::kReply:
      events = POLLIN;
      break;
    case State::kOpen:
      if (peer_gone_) break;
      if (reading_ && rx_.room() > 0 && leftover_.empty() && !outgoing_full() &&
          lib_->wslay_event_want_read(frames_))
        events |= POLLIN;
      if (lib_->wslay_event_want_write(frames_) || tls_wants_write_) events |= POLLOUT;
      break;
    default:
      break;
  }
  loop_.set_events(watch_, events);
}

void WsLine::fail(CallFailure failure, const std::string& reason) {
  // The report comes last, so that whoever receives it finds the socket closed and the state
  // already kEnded.
  close_socket();
  state_ = State::kEnded;
  report({failure, reason});
}

// What was received stays readable: carrier lasts until it is read.
void WsLine::close_socket() {
  // The watch goes before the descriptor is closed, since the system may give the same number to
  // another file. Each handle is reset once released, so a second call, as from the destructor,
  // does no harm.
  if (watch_) loop_.unwatch(watch_);
  watch_ = 0;
  if (frames_) lib_->wslay_event_context_free(frames_);
  frames_ = nullptr;
  tls_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  peer_gone_ = true;
}

size_t WsLine::write_room() {
  if (state_ != State::kOpen || peer_gone_) return kDeadWireRoom;
  // The limit is tested before the ring is filled, so the queue can pass kMaxQueued by about one
  // ring's worth: with 16383 bytes queued, the ring still accepts data.
  if (lib_->wslay_event_get_queued_msg_length(frames_) >= kMaxQueued) return 0;
  return tx_.room();
}

size_t WsLine::write(const uint8_t* bytes, size_t count) {
  if (state_ != State::kOpen || peer_gone_) return count;  // a dead wire
  const size_t n = tx_.push(bytes, std::min(count, write_room()));
  // What one turn of the program sends leaves as one message.
  if (n > 0) pump_next_turn();
  return n;
}

// Hanging up: a close said once, without waiting for the answer.
void WsLine::hang_up() {
  lib_->wslay_event_queue_close(frames_, WSLAY_CODE_NORMAL_CLOSURE, nullptr, 0);
  // Tried a single time: whatever the socket does not take now is lost when close_socket frees the
  // context.
  lib_->wslay_event_send(frames_);
  close_socket();
}

}  // namespace host
