#include "host/line/call_line.h"

#include <memory>

namespace host {

std::string wait_for_call(EventLoop& loop, CallLine& line, uint64_t timeout_us) {
  // Shared, so that a call still under way when this returns writes into
  // nothing that is gone.
  struct Wait {
    bool done = false;
    CallOutcome outcome;
  };
  auto wait = std::make_shared<Wait>();
  line.place_call([wait](const CallOutcome& result) {
    wait->outcome = result;
    wait->done = true;
  });
  const uint64_t deadline = loop.now_us() + timeout_us;
  while (!wait->done && loop.now_us() < deadline) loop.run_once(deadline);
  if (!wait->done) return "délai de connexion dépassé";
  return wait->outcome.reason;
}

CallFailure call_failure_of(ConnectFailure failure) {
  switch (failure) {
    case ConnectFailure::kNone:
      return CallFailure::kNone;
    case ConnectFailure::kRefused:
      return CallFailure::kRefused;
    case ConnectFailure::kUnreachable:
      return CallFailure::kUnreachable;
    case ConnectFailure::kNotFound:
      return CallFailure::kNotFound;
    case ConnectFailure::kOther:
      break;
  }
  return CallFailure::kOther;
}

}  // namespace host
