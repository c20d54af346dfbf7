// HOST[:PORT] as users type it after ATD or in telnet:HOST:PORT: a name,
// an IPv4 address, or an IPv6 address in brackets ("[::1]:2323").
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

struct NetAddress {
  std::string host;
  uint16_t port = 23;
};

// nullopt when the host is empty or holds characters no host name has, or
// the port is not 1..65535.
std::optional<NetAddress> parse_net_address(std::string_view text, uint16_t default_port = 23);

}  // namespace host
