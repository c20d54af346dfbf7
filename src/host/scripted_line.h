// A remote for in-process tests: bytes arrive at given times of the
// loop's clock, everything sent is captured with its time, the modem
// inputs follow a script, and failures can be injected (writes refused,
// carrier dropped, received bytes corrupted).
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/event_loop.h"
#include "pc/line_backend.h"

namespace host {

class ScriptedLine final : public pc::LineBackend {
 public:
  struct SentByte {
    uint64_t at_us;
    uint8_t byte;
  };

  explicit ScriptedLine(EventLoop& loop) : loop_(loop) {}
  ~ScriptedLine() override;

  // --- the script
  void deliver_at(uint64_t at_us, std::string bytes);
  void deliver_in(uint64_t delay_us, std::string bytes) {
    deliver_at(loop_.now_us() + delay_us, std::move(bytes));
  }
  void deliver_now(std::string bytes) { deliver_at(loop_.now_us(), std::move(bytes)); }
  void set_inputs_at(uint64_t at_us, pc::ModemInputs inputs);
  void set_inputs(pc::ModemInputs inputs) { inputs_ = inputs; }
  void set_carrier(bool on) { inputs_.dcd = on; }
  // Carrier off at that time, and whatever was still to come is lost.
  void drop_carrier_at(uint64_t at_us);

  // --- failures
  // Writes refused (no room) while on.
  void refuse_writes(bool on) { refuse_writes_ = on; }
  // At most this many bytes taken per write call (0: no limit).
  void limit_write_room(size_t bytes) { write_limit_ = bytes; }
  // Every received byte passes through `corrupt` (index counts from 0).
  void corrupt_with(std::function<uint8_t(uint8_t byte, uint64_t index)> corrupt) {
    corrupt_ = std::move(corrupt);
  }

  // --- what happened
  // What was sent since the last take_sent (sent_bytes keeps everything).
  std::string sent() const;
  std::string take_sent();
  const std::vector<SentByte>& sent_bytes() const { return sent_; }
  size_t pending() const { return arrived_.size(); }
  bool dtr() const { return dtr_; }
  bool rts() const { return rts_; }
  bool break_on() const { return break_on_; }
  int break_count() const { return break_count_; }
  const pc::LineFormat& format() const { return format_; }

  // --- pc::LineBackend
  size_t read(uint8_t* buffer, size_t max) override;
  size_t write_room() override;
  size_t write(const uint8_t* bytes, size_t count) override;
  pc::ModemInputs modem_inputs() override { return inputs_; }
  void set_modem_outputs(bool dtr, bool rts) override {
    dtr_ = dtr;
    rts_ = rts;
  }
  void set_format(const pc::LineFormat& format) override { format_ = format; }
  void set_break(bool on) override;
  std::string describe() const override { return "scripted"; }

 private:
  EventLoop& loop_;
  std::deque<uint8_t> arrived_;
  std::vector<EventLoop::Id> timers_;
  std::vector<SentByte> sent_;
  size_t sent_taken_ = 0;
  pc::ModemInputs inputs_{.dcd = false, .cts = true, .dsr = true, .ri = false};
  bool dtr_ = false;
  bool rts_ = false;
  bool break_on_ = false;
  int break_count_ = 0;
  pc::LineFormat format_{};
  bool refuse_writes_ = false;
  size_t write_limit_ = 0;
  uint64_t received_index_ = 0;
  uint64_t generation_ = 0;  // a carrier drop cancels what was scheduled before
  std::function<uint8_t(uint8_t, uint64_t)> corrupt_;
};

}  // namespace host
