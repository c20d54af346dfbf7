// A line whose connection is placed from the event loop after it is built
// (ssh:, ws://): start-up waits for the call before the screen is taken,
// the built-in modem dials it and answers with a result word. The call
// never blocks the loop; its outcome arrives once, from the loop.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "host/event_loop.h"
#include "host/line/byte_ring.h"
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

// What such lines share: received bytes wait in a ring, carrier while the
// call is up and until what came before its end is read, RTS as flow
// control, a DTR drop hanging up.
class CallLine : public pc::LineBackend {
 public:
  using Done = std::function<void(const CallOutcome&)>;
  explicit CallLine(EventLoop& loop) : loop_(loop) {}
  ~CallLine() override;
  CallLine(const CallLine&) = delete;
  CallLine& operator=(const CallLine&) = delete;

  // Starts the call; `done` runs once, from a timer of the loop (never
  // from inside the line), so that it may destroy the line.
  virtual void place_call(Done done) = 0;

  size_t read(uint8_t* buffer, size_t max) override;
  pc::ModemInputs modem_inputs() override;
  void set_modem_outputs(bool dtr, bool rts) override;
  void set_format(const pc::LineFormat& format) override {}

  static constexpr size_t kReceiveRing = 16384;

 protected:
  // Moves what the wire holds into the ring, sends what waits.
  virtual void pump() = 0;
  // Ends the connection at once (DTR dropped).
  virtual void hang_up() = 0;
  // Tells the loop what the wire waits for now.
  virtual void update_events() = 0;
  // Hands the call's outcome to whoever placed it.
  void report(CallOutcome outcome);
  // The call is up: what came with its last answer is taken at once.
  void went_through() {
    connected_ = true;
    pump();
    report({});
  }

  EventLoop& loop_;
  Done done_;
  ByteRing rx_{kReceiveRing};
  bool connected_ = false;       // the call went through
  bool peer_gone_ = false;       // nothing more will come
  bool reading_ = true;          // RTS
  bool maybe_buffered_ = false;  // the wire's library may hold bytes the ring had no room for

 private:
  EventLoop::Id report_timer_ = 0;
  bool dtr_ = false;
  bool dtr_known_ = false;
};

// Runs the loop until the call is through or failed, or `timeout_us` has
// passed ("délai de connexion dépassé"). Returns "" or the reason.
std::string wait_for_call(EventLoop& loop, CallLine& line, uint64_t timeout_us);

CallFailure call_failure_of(ConnectFailure failure);

}  // namespace host
