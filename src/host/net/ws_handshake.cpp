#include "host/net/ws_handshake.h"

#include <sys/random.h>

#include <cctype>

#include "host/net/nettle_library.h"

namespace host {

namespace {

constexpr char kGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
constexpr size_t kMaxReasonBytes = 60;

std::string base64(const NettleLibrary& nettle, const uint8_t* bytes, size_t count) {
  std::string out(BASE64_ENCODE_RAW_LENGTH(count), '\0');
  nettle.nettle_base64_encode_raw(out.data(), count, bytes);
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// What the server said, safe to show on one line.
std::string printable(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, kMaxReasonBytes)) {
    out.push_back(c >= 0x20 && c <= 0x7E ? c : '?');
  }
  return out;
}

bool has_token(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    if (lower(trim(list.substr(0, comma))) == token) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

WsReply refused(std::string reason) {
  return {WsReply::State::kRefused, 0, std::move(reason)};
}

}  // namespace

WsRequest make_ws_request(const WsUrl& url) {
  uint8_t nonce[16] = {};
  if (getrandom(nonce, sizeof nonce, 0) != static_cast<ssize_t>(sizeof nonce)) {
    // No entropy source at all: the key only guards against caches, and
    // a fixed one is still a valid request.
  }
  WsRequest request;
  if (const NettleLibrary* nettle = library_calls<NettleLibrary>())
    request.key = base64(*nettle, nonce, sizeof nonce);
  request.text =
      "GET " + url.path + " HTTP/1.1\r\nHost: " + ws_host_header(url) +
      "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + request.key +
      "\r\nSec-WebSocket-Version: 13\r\n\r\n";
  return request;
}

std::string ws_accept_for(std::string_view key) {
  const NettleLibrary* nettle = library_calls<NettleLibrary>();
  if (!nettle) return "";
  const std::string joined = std::string(key) + kGuid;
  sha1_ctx context;
  nettle->nettle_sha1_init(&context);
  nettle->nettle_sha1_update(&context, joined.size(),
                             reinterpret_cast<const uint8_t*>(joined.data()));
  uint8_t digest[SHA1_DIGEST_SIZE];
  nettle->nettle_sha1_digest(&context, sizeof digest, digest);
  return base64(*nettle, digest, sizeof digest);
}

WsReply parse_ws_reply(std::string_view bytes, std::string_view key) {
  const size_t end = bytes.find("\r\n\r\n");
  if (end == std::string_view::npos || end + 4 > kMaxWsReplyBytes) {
    if (bytes.size() >= kMaxWsReplyBytes) return refused("réponse du serveur trop longue");
    return {};
  }
  std::string_view head = bytes.substr(0, end + 2);
  const size_t first_end = head.find("\r\n");
  const std::string_view status = head.substr(0, first_end);
  head.remove_prefix(first_end + 2);
  if (status.substr(0, 5) != "HTTP/" || status.find(' ') == std::string_view::npos) {
    return refused("pas un serveur WebSocket (réponse : " + printable(status) + ")");
  }
  const std::string_view code = trim(status.substr(status.find(' ') + 1));
  if (code.substr(0, 3) != "101") return refused("le serveur répond " + printable(code));

  bool upgrade = false, connection = false, accept = false;
  while (!head.empty()) {
    const size_t line_end = head.find("\r\n");
    const std::string_view line = head.substr(0, line_end);
    head.remove_prefix(line_end + 2);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = lower(trim(line.substr(0, colon)));
    const std::string_view value = trim(line.substr(colon + 1));
    if (name == "upgrade") upgrade = lower(value) == "websocket";
    if (name == "connection") connection = has_token(value, "upgrade");
    if (name == "sec-websocket-accept") accept = value == ws_accept_for(key);
    if (name == "sec-websocket-extensions") {
      return refused("extension WebSocket non demandée : " + printable(value));
    }
  }
  if (!upgrade || !connection) return refused("le serveur ne passe pas en WebSocket");
  if (!accept) return refused("clé Sec-WebSocket-Accept du serveur fausse");
  return {WsReply::State::kAccepted, end + 4, ""};
}

}  // namespace host
