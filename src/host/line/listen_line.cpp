#include "host/line/listen_line.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/net/tcp_connector.h"
#include "host/system_error_text.h"

namespace host {

namespace {

constexpr int kBacklog = 4;

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Numeric addresses only: binding to a name would mean a lookup that may
// block, and a name that resolves elsewhere than expected exposes the line.
bool socket_address(const NetAddress& address, sockaddr_storage* out, socklen_t* length) {
  std::memset(out, 0, sizeof *out);
  auto* v4 = reinterpret_cast<sockaddr_in*>(out);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(out);
  const std::string host = address.host == "localhost" ? "127.0.0.1" : address.host;
  if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(address.port);
    *length = sizeof *v4;
    return true;
  }
  if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(address.port);
    *length = sizeof *v6;
    return true;
  }
  return false;
}

}  // namespace

std::optional<NetAddress> parse_listen_address(std::string_view text) {
  if (text == "0") return NetAddress{"127.0.0.1", 0};
  if (all_digits(text)) {
    auto address = parse_net_address("127.0.0.1:" + std::string(text));
    if (!address) return std::nullopt;
    return address;
  }
  // ADDR:0 is allowed too: parse_net_address refuses port 0.
  if (text.size() > 2 && text.substr(text.size() - 2) == ":0") {
    auto address = parse_net_address(text.substr(0, text.size() - 2));
    if (!address) return std::nullopt;
    address->port = 0;
    return address;
  }
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || !all_digits(text.substr(colon + 1))) return std::nullopt;
  return parse_net_address(text);
}

ListenLine::ListenLine(EventLoop& loop, NetAddress address)
    : StreamLine(loop, "listen"), address_(std::move(address)) {}

ListenLine::~ListenLine() {
  if (listen_watch_) loop_.unwatch(listen_watch_);
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

std::string ListenLine::open() {
  sockaddr_storage storage;
  socklen_t length = 0;
  if (!socket_address(address_, &storage, &length)) return "ce n'est pas une adresse numérique";
  listen_fd_ = socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) return system_error_text(errno);
  const int on = 1;
  setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
      listen(listen_fd_, kBacklog) != 0) {
    const int error = errno;
    ::close(listen_fd_);
    listen_fd_ = -1;
    return system_error_text(error);
  }
  sockaddr_storage bound;
  socklen_t bound_length = sizeof bound;
  getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&bound), &bound_length);
  bound_port_ =
      ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                        : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  listen_watch_ = loop_.watch_fd(listen_fd_, 0, [this](short) { accept_callers(); });
  update_listening();
  return "";
}

std::string ListenLine::describe() const {
  const bool v6 = address_.host.find(':') != std::string::npos;
  return "listen " + (v6 ? "[" + address_.host + "]" : address_.host) + ":" +
         std::to_string(bound_port_);
}

// A caller that hung up still counts while what it sent is unread, so
// that its last bytes reach the program before carrier drops.
bool ListenLine::caller_present() const {
  return stream_carrier();
}

pc::ModemInputs ListenLine::modem_inputs() {
  return {.dcd = caller_present(), .cts = true, .dsr = true, .ri = false};
}

void ListenLine::set_modem_outputs(bool dtr, bool rts) {
  StreamLine::set_modem_outputs(dtr, rts);
  if (dtr_ && !dtr) stream_.close();
  dtr_ = dtr;
  update_listening();
}

// While DTR is down nobody is answered: callers wait in the kernel's
// backlog until the program is ready for them.
void ListenLine::update_listening() {
  if (listen_watch_) loop_.set_events(listen_watch_, dtr_ ? POLLIN : 0);
}

void ListenLine::accept_callers() {
  for (;;) {
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // EAGAIN, or a caller that left before being taken
    if (caller_present()) {
      ::close(fd);  // busy: one caller at a time
      continue;
    }
    stream_.open(fd);
  }
}

}  // namespace host
