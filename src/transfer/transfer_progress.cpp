// The speed and time-left fields of the status windows.
#include <cstdio>
#include <cstring>

#include "pc/machine.h"
#include "screen/screen.h"
#include "transfer/menus/status_window.h"
#include "transfer/services.h"

namespace {
int32_t remaining_count = 0;
constexpr uint64_t kRefresh_us = 250'000;
uint64_t next_refresh_us = 0;
}  // namespace

bool progress_refresh_due() {
  const uint64_t now = pc::now_us();
  // A due time more than one period ahead was set on a clock that has
  // started again (each test machine has its own).
  if (now < next_refresh_us && next_refresh_us - now <= kRefresh_us) return false;
  next_refresh_us = now + kRefresh_us;
  return true;
}

uint64_t progress_refresh_at() {
  return next_refresh_us;
}

uint32_t transfer_clock_s() {
  return static_cast<uint32_t>(pc::now_us() / 1000000);
}

uint64_t transfer_clock_us() {
  return pc::now_us();
}

int32_t transfer_speed(uint64_t start_us, uint64_t now_us, int64_t bytes) {
  if (bytes <= 0 || now_us < start_us + 1'000'000) return 0;
  return static_cast<int32_t>(bytes * 1'000'000 / static_cast<int64_t>(now_us - start_us));
}

int32_t show_speed(uint64_t start_us, uint64_t now_us, int32_t bytes) {
  const int32_t speed = transfer_speed(start_us, now_us, bytes);
  if (speed == 0) return 0;
  char text[16];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(speed));
  transfer_value(kValueColumn, kSpeedRow, text, kSpeedWidth);
  return speed;
}

void show_remaining(int32_t speed, int32_t total, int32_t bytes) {
  if (bytes <= 0)
    remaining_count = total;
  else
    remaining_count -= bytes;
  show_remaining_again(speed);
}

void show_remaining_again(int32_t speed) {
  if (speed <= 0 || remaining_count < 0) return;
  char text[40];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(remaining_count));
  transfer_value(kValueColumn, kRemainingRow, text, kRemainingWidth);
  const int32_t seconds_left = remaining_count / speed;
  const long minutes = seconds_left / 60;
  std::snprintf(text, sizeof text, "%ld mn %ld sec.", minutes,
                static_cast<long>(seconds_left % 60));
  // The field ends at the frame: a time too long for it is told in hours
  // and minutes.
  if (std::strlen(text) > kTimeLeftWidth)
    std::snprintf(text, sizeof text, "%ld h %ld mn", minutes / 60, minutes % 60);
  transfer_value(kValueColumn, kTimeLeftRow, text, kTimeLeftWidth);
}
