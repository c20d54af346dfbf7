// Random server answers to the WebSocket upgrade: never a read outside
// the bytes, an accepted head lies within them, a refusal says why on one
// printable line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/net/ws_handshake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const host::WsReply reply = host::parse_ws_reply(bytes, "dGhlIHNhbXBsZSBub25jZQ==");
  using State = host::WsReply::State;
  if (reply.state == State::kAccepted && (reply.head_bytes > size || reply.head_bytes < 4)) {
    std::abort();
  }
  if (reply.state == State::kRefused && reply.reason.empty()) std::abort();
  for (char c : reply.reason) {
    if (c == '\r' || c == '\n' || c == '\x1b') std::abort();
  }
  if (reply.state == State::kIncomplete && size >= host::kMaxWsReplyBytes) std::abort();
  return 0;
}
