#include "host/line/socket_call_line.h"

namespace host {

void SocketCallLine::place_call(Done done) {
  done_ = std::move(done);
  line_->start_connect(address_, [this](const std::string& reason, bool refused) {
    // report() hands the outcome on from a timer of its own, so the modem
    // may drop this line without the connector it came from running on.
    if (reason.empty()) {
      connected_ = true;
      report({});
    } else {
      // A connection that failed reached nobody: the modem names the target.
      report({refused ? CallFailure::kRefused : CallFailure::kUnreachable, reason});
    }
  });
}

}  // namespace host
