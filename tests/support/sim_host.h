// A pc::Host on a simulated clock for tests: when the program waits and
// nothing is due, the clock jumps straight to the deadline, so a 60-second
// time-out takes no real time and every run gives the same result.
// Actions can be scheduled at simulated instants, and a callback can
// inject events at each pump.
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>

#include "pc/machine.h"

namespace zoka_test {

class SimHost : public pc::Host {
 public:
  // Installs itself as the machine's host; the destructor takes it back.
  explicit SimHost(std::time_t wall_at_start = default_wall_time());
  ~SimHost() override;
  SimHost(const SimHost&) = delete;
  SimHost& operator=(const SimHost&) = delete;

  uint64_t now_us() override { return now_us_; }
  std::time_t wall_time() override;
  void pump(uint64_t deadline_us) override;

  // Moves the wall clock (the monotonic clock is not touched).
  void set_wall_time(std::time_t wall);
  // Moves the simulated clock forward without running the program.
  void advance_us(uint64_t us) { now_us_ += us; }

  // Runs `action` inside the first pump at or after `time_us`; a waiting
  // program wakes at that instant.
  void at(uint64_t time_us, std::function<void()> action);
  // Called at every pump before the clock moves; returning true means an
  // event was injected, so the pump returns without moving the clock.
  void on_pump(std::function<bool()> callback) { on_pump_ = std::move(callback); }

  uint64_t pump_count() const { return pump_count_; }

  // 2024-03-15 10:00:00 local time.
  static std::time_t default_wall_time();
  static std::time_t local_time(int year, int month, int day, int hour, int minute, int second);

 private:
  bool run_due_actions();

  uint64_t now_us_ = 0;
  std::time_t wall_at_zero_;
  std::multimap<uint64_t, std::function<void()>> actions_;
  std::function<bool()> on_pump_;
  uint64_t pump_count_ = 0;
};

}  // namespace zoka_test
