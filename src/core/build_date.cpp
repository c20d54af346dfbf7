#include "core/build_date.h"

#include <cstdio>
#include <ctime>

#include "config/config_block.h"
#include "screen/screen.h"

namespace {

constexpr uint8_t kBuildDateAttr = 0x4F;
constexpr const char* kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

// Written out by hand: the names must stay English whatever the host's
// locale says.
std::string classic_date_text(uint32_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  tzset();  // localtime_r alone may keep a zone read before TZ changed
  std::tm local{};
  if (!localtime_r(&time, &local)) return "??? ??? ?? ??:??:?? ????";
  char text[40];
  std::snprintf(text, sizeof text, "%s %s%3d %02d:%02d:%02d %d", kWeekdays[local.tm_wday % 7],
                kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, local.tm_year + 1900);
  return text;
}

void show_build_date() {
  const std::string line = " Date de compilation : " + classic_date_text(config.build_time);
  put_text_at(0, 0, line.c_str(), kBuildDateAttr);
}
