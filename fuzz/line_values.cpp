// Random ZOKA_COMn values through the line parser: every value is either
// a line or a reason, and what a line holds is well formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/line/backend_factory.h"
#include "host/line/listen_line.h"
#include "host/net/ssh_target.h"
#include "host/net/ws_url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const host::ParsedBackend parsed = host::parse_backend_value(text);
  if (parsed.choice.has_value() == !parsed.error.empty()) std::abort();
  if (parsed.choice && parsed.choice->kind == host::BackendChoice::Kind::kSsh) {
    const host::SshTarget& target = parsed.choice->ssh;
    if (target.address.host.empty() || target.address.port == 0) std::abort();
    if (target.user.find_first_of("@:/ ;") != std::string::npos) std::abort();
    (void)host::describe_ssh_target(target);
  }
  if (parsed.choice && parsed.choice->kind == host::BackendChoice::Kind::kWs) {
    // The path goes into the request line as it is: nothing that ends it.
    for (char c : parsed.choice->ws.path) {
      if (c <= ' ' || c > '~') std::abort();
    }
    (void)host::ws_host_header(parsed.choice->ws);
  }
  (void)host::parse_ssh_target(text);
  (void)host::parse_listen_address(text);
  return 0;
}
