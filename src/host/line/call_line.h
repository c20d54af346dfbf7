// A line whose connection is placed from the event loop after it is built
// (ssh:, ws://): start-up waits for the call before the screen is taken,
// the built-in modem dials it and answers with a result word. The call
// never blocks the loop; its outcome arrives once, from the loop.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "host/event_loop.h"
#include "host/net/tcp_connector.h"
#include "pc/line_backend.h"

namespace host {

enum class CallFailure {
  kNone,
  kRefused,      // nobody answers on that port
  kUnreachable,  // no route, the host does not answer, timed out
  kNotFound,     // the name does not resolve
  kRejected,     // the peer failed a check: host key, certificate
  kDenied,       // the peer refused us: authentication, HTTP status
  kOther,
};

struct CallOutcome {
  CallFailure failure = CallFailure::kNone;
  std::string reason;  // one line, in French, for the user
  bool ok() const { return failure == CallFailure::kNone; }
};

class CallLine : public pc::LineBackend {
 public:
  using Done = std::function<void(const CallOutcome&)>;
  // Starts the call; `done` runs once from the loop (not from inside
  // place_call). It may destroy the line only if it owns no other state.
  virtual void place_call(Done done) = 0;
};

// Runs the loop until the call is through or failed, or `timeout_us` has
// passed ("délai de connexion dépassé"). Returns "" or the reason.
std::string wait_for_call(EventLoop& loop, CallLine& line, uint64_t timeout_us);

CallFailure call_failure_of(ConnectFailure failure);

}  // namespace host
