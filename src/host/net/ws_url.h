// ws://HOST[:PORT][/PATH] and wss://... as users type them after
// ZOKA_COMn= or in a phonebook entry.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "host/net/net_address.h"

namespace host {

struct WsUrl {
  bool tls = false;  // wss://
  NetAddress address{"", 80};
  std::string path = "/";  // with its query, as sent in the request line
};

// nullopt when the scheme is neither, the host part is not a host[:port],
// or the path holds a byte that may not appear in a request line (controls,
// spaces, bytes above 0x7E).
std::optional<WsUrl> parse_ws_url(std::string_view text);

// "ws://host:port/path" for messages.
std::string describe_ws_url(const WsUrl& url);

// The Host header: "host" or "host:port" when the port is not the
// scheme's own; IPv6 in brackets.
std::string ws_host_header(const WsUrl& url);

}  // namespace host
