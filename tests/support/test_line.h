// A pc::LineBackend for tests: the test pushes received bytes in, reads
// what the program sent, sets the modem inputs, watches the outputs, and
// can make the line refuse writes, corrupt what it receives or drop its
// carrier. Given an event loop, bytes and inputs can also be scripted to
// come at set times of the loop's clock, and each sent byte keeps its time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/event_loop.h"
#include "pc/line_backend.h"

namespace zoka_test {

class TestLine : public pc::LineBackend {
 public:
  TestLine();
  explicit TestLine(host::EventLoop& loop);
  ~TestLine() override;
  TestLine(const TestLine&) = delete;
  TestLine& operator=(const TestLine&) = delete;

  // --- the remote end
  void inject(std::string_view bytes);
  void inject(const std::vector<uint8_t>& bytes);
  // With a loop: bytes injected, inputs set, carrier dropped at that time.
  // A carrier drop loses the deliveries scheduled before it.
  void deliver_at(uint64_t at_us, std::string bytes);
  void deliver_now(std::string bytes) { deliver_at(loop_->now_us(), std::move(bytes)); }
  void set_inputs_at(uint64_t at_us, pc::ModemInputs inputs);
  void drop_carrier_at(uint64_t at_us);
  // Every byte injected from now on passes through `corrupt` (index counts
  // the bytes injected since).
  void corrupt_with(std::function<uint8_t(uint8_t byte, uint64_t index)> corrupt) {
    corrupt_ = std::move(corrupt);
    corrupt_index_ = 0;
  }
  size_t waiting() const { return incoming_.size(); }  // injected, not yet read
  const std::string& sent() const { return sent_; }
  std::string take_sent();
  // With a loop: the time of every byte sent since the start.
  const std::vector<uint64_t>& sent_times() const { return sent_times_; }

  // --- modem inputs
  void set_inputs(const pc::ModemInputs& inputs) { inputs_ = inputs; }
  void set_cts(bool on) { inputs_.cts = on; }
  void set_dsr(bool on) { inputs_.dsr = on; }
  void set_dcd(bool on) { inputs_.dcd = on; }
  void set_ri(bool on) { inputs_.ri = on; }
  void drop_carrier() { inputs_.dcd = false; }
  void set_carrier(bool on) { inputs_.dcd = on; }

  // --- failures
  // Accepts `bytes` more, then reports no room until given more.
  void limit_write_room(size_t bytes);
  void unlimit_write_room() { room_limited_ = false; }
  // write() takes nothing although room is reported (a device in error).
  void refuse_writes(bool refuse) { refuse_writes_ = refuse; }
  // Hands nothing over while RTS is off, as a modem with hardware flow
  // control (or a socket whose reading stops) does.
  void honour_rts(bool on) { honour_rts_ = on; }

  // --- what the UART did to the line
  bool dtr() const { return dtr_; }
  bool rts() const { return rts_; }
  bool break_on() const { return break_on_; }
  const pc::LineFormat& format() const { return format_; }
  // "dtr=1 rts=0", "format 9600 8N1", "break on"... in order.
  std::vector<std::string> take_events();

  size_t read(uint8_t* buffer, size_t max) override;
  size_t write_room() override;
  size_t write(const uint8_t* bytes, size_t count) override;
  pc::ModemInputs modem_inputs() override { return inputs_; }
  void set_modem_outputs(bool dtr, bool rts) override;
  void set_format(const pc::LineFormat& format) override;
  void set_break(bool on) override;
  std::string describe() const override { return "test line"; }

  static constexpr size_t kUnlimitedRoom = 1 << 20;

 private:
  host::EventLoop::Id schedule(uint64_t at_us, std::function<void()> action);

  host::EventLoop* loop_ = nullptr;
  std::vector<host::EventLoop::Id> timers_;
  uint64_t carrier_generation_ = 0;
  std::function<uint8_t(uint8_t, uint64_t)> corrupt_;
  uint64_t corrupt_index_ = 0;
  std::vector<uint64_t> sent_times_;
  std::deque<uint8_t> incoming_;
  std::string sent_;
  pc::ModemInputs inputs_{};
  bool room_limited_ = false;
  size_t room_ = 0;
  bool refuse_writes_ = false;
  bool honour_rts_ = false;
  bool dtr_ = false, rts_ = false, break_on_ = false;
  pc::LineFormat format_{};
  std::vector<std::string> events_;
};

// "9600 8N1", "1200 7E1"...
std::string format_text(const pc::LineFormat& format);

}  // namespace zoka_test
