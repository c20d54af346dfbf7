// The HTTP/1.1 upgrade that opens a WebSocket: the client's request with a
// fresh key, and the server's answer checked (101, Upgrade, Connection,
// Sec-WebSocket-Accept matching the key, no extension we did not ask for).
// The key and its answer are nettle's SHA-1 and base64: without
// library_calls<NettleLibrary>() both are empty and every answer is refused.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "host/net/ws_url.h"

namespace host {

// Longest answer head taken: a server that sends more is refused.
constexpr size_t kMaxWsReplyBytes = 8192;

struct WsRequest {
  std::string key;   // base64 of 16 random bytes
  std::string text;  // the request, ending with the empty line
};
WsRequest make_ws_request(const WsUrl& url);

// base64(SHA-1(key + the protocol's GUID)), what the server must answer.
std::string ws_accept_for(std::string_view key);

struct WsReply {
  enum class State { kIncomplete, kAccepted, kRefused } state = State::kIncomplete;
  size_t head_bytes = 0;  // kAccepted: bytes of the head; frames follow
  std::string reason;     // kRefused: why, in French
};

// `bytes`: what the server sent so far.
WsReply parse_ws_reply(std::string_view bytes, std::string_view key);

}  // namespace host
