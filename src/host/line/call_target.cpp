#include "host/line/call_target.h"

#include "host/line/rlogin_line.h"
#include "host/line/socket_call_line.h"
#include "host/line/ssh_line.h"
#include "host/line/ws_line.h"

namespace host {

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool names_call_line(std::string_view text) {
  return starts_with(text, "ssh:") || starts_with(text, "ws://") || starts_with(text, "wss://") ||
         starts_with(text, "rlogin:") || starts_with(text, "tcp:");
}

std::unique_ptr<CallLine> make_call_line(EventLoop& loop, std::string_view text, bool may_ask,
                                         std::string* error) {
  if (starts_with(text, "ssh:")) {
    auto target = parse_ssh_target(text.substr(4));
    if (target) return std::make_unique<SshLine>(loop, *target, may_ask);
    *error = "adresse SSH mal formée (ssh:UTILISATEUR@HÔTE:PORT)";
    return nullptr;
  }
  if (starts_with(text, "rlogin:")) {
    auto target = parse_ssh_target(text.substr(7), 513);
    if (!target) {
      *error = "adresse rlogin mal formée (rlogin:UTILISATEUR@HÔTE:PORT)";
      return nullptr;
    }
    const NetAddress address = target->address;
    return std::make_unique<SocketCallLine>(
        loop, std::make_unique<RloginLine>(loop, std::move(*target)), address);
  }
  if (starts_with(text, "tcp:")) {
    auto address = parse_net_address(text.substr(4), 0);
    if (!address || address->port == 0) {
      *error = "adresse TCP mal formée (tcp:HÔTE:PORT)";
      return nullptr;
    }
    const std::string name = "tcp:" + address->host + ":" + std::to_string(address->port);
    return std::make_unique<SocketCallLine>(loop, std::make_unique<SocketLine>(loop, name, false),
                                            *address);
  }
  if (auto url = parse_ws_url(text)) return std::make_unique<WsLine>(loop, *url);
  *error = "adresse WebSocket mal formée (ws://HÔTE:PORT/CHEMIN)";
  return nullptr;
}

}  // namespace host
