#include "host/net/ws_url.h"

namespace host {

namespace {

constexpr size_t kMaxPathBytes = 2048;

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string bracketed(const std::string& host) {
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

}  // namespace

std::optional<WsUrl> parse_ws_url(std::string_view text) {
  WsUrl url;
  if (starts_with(text, "wss://")) {
    url.tls = true;
    text.remove_prefix(6);
  } else if (starts_with(text, "ws://")) {
    text.remove_prefix(5);
  } else {
    return std::nullopt;
  }
  const size_t slash = text.find('/');
  const std::string_view authority = text.substr(0, slash);
  if (slash != std::string_view::npos) {
    const std::string_view path = text.substr(slash);
    if (path.size() > kMaxPathBytes) return std::nullopt;
    for (char c : path) {
      if (c <= 0x20 || c > 0x7E || c == '#') return std::nullopt;
    }
    url.path = std::string(path);
  }
  auto address = parse_net_address(authority, url.tls ? 443 : 80);
  if (!address) return std::nullopt;
  url.address = *address;
  return url;
}

std::string ws_host_header(const WsUrl& url) {
  const uint16_t usual = url.tls ? 443 : 80;
  const std::string host = bracketed(url.address.host);
  return url.address.port == usual ? host : host + ":" + std::to_string(url.address.port);
}

std::string describe_ws_url(const WsUrl& url) {
  return std::string(url.tls ? "wss://" : "ws://") + bracketed(url.address.host) + ":" +
         std::to_string(url.address.port) + url.path;
}

}  // namespace host
