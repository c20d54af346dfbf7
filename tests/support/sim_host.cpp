#include "support/sim_host.h"

#include <algorithm>

#include "pc/local_clock.h"

namespace zoka_test {

SimHost::SimHost(std::time_t wall_at_start) : wall_at_zero_(wall_at_start) {
  pc::local_clock_reset();
  pc::set_host(this);
}

SimHost::~SimHost() {
  if (pc::host() == this) pc::set_host(nullptr);
  pc::local_clock_reset();
}

std::time_t SimHost::wall_time() {
  return wall_at_zero_ + static_cast<std::time_t>(now_us_ / 1000000);
}

void SimHost::set_wall_time(std::time_t wall) {
  wall_at_zero_ = wall - static_cast<std::time_t>(now_us_ / 1000000);
}

void SimHost::at(uint64_t time_us, std::function<void()> action) {
  actions_.emplace(time_us, std::move(action));
}

bool SimHost::run_due_actions() {
  bool ran = false;
  while (!actions_.empty() && actions_.begin()->first <= now_us_) {
    auto action = std::move(actions_.begin()->second);
    actions_.erase(actions_.begin());
    action();
    ran = true;
  }
  return ran;
}

void SimHost::pump(uint64_t deadline_us) {
  ++pump_count_;
  if (run_due_actions()) return;
  if (on_pump_ && on_pump_()) return;
  if (deadline_us <= now_us_) return;
  uint64_t wake_us = deadline_us;
  if (!actions_.empty()) wake_us = std::min(wake_us, actions_.begin()->first);
  now_us_ = wake_us;
  run_due_actions();
}

std::time_t SimHost::local_time(int year, int month, int day, int hour, int minute, int second) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

std::time_t SimHost::default_wall_time() {
  return local_time(2024, 3, 15, 10, 0, 0);
}

}  // namespace zoka_test
