// DOS file date and time words and host time stamps (local time).
#include <ctime>

#include "pc/dos_files.h"

namespace pc {

DosFileTime dos_file_time_from_unix(std::time_t seconds) {
  std::tm t{};
  if (!localtime_r(&seconds, &t) || t.tm_year < 80) {
    return DosFileTime{static_cast<uint16_t>((1 << 5) | 1), 0};  // 1 January 1980
  }
  // The year field has seven bits, so 2107 is its last year; later times become 31 December 2107,
  // 23:59:58.
  if (t.tm_year > 80 + 127) {
    return DosFileTime{static_cast<uint16_t>((127 << 9) | (12 << 5) | 31),
                       static_cast<uint16_t>((23 << 11) | (59 << 5) | 29)};
  }
  DosFileTime stamp;
  // 15 March 2024 packs as 44 << 9 | 3 << 5 | 15, which is 0x586F.
  stamp.date = static_cast<uint16_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  // Seconds are stored halved, so 12:00:31 comes back as 12:00:30.
  stamp.time = static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  return stamp;
}

std::time_t dos_file_time_to_unix(const DosFileTime& stamp) {
  std::tm t{};
  t.tm_year = 80 + (stamp.date >> 9);
  const int month = (stamp.date >> 5) & 0x0F;
  const int day = stamp.date & 0x1F;
  // Month 0 or 13 to 15 reads as January, and day 0 below as the first.
  t.tm_mon = (month >= 1 && month <= 12 ? month : 1) - 1;
  t.tm_mday = day >= 1 ? day : 1;
  t.tm_hour = stamp.time >> 11;
  t.tm_min = (stamp.time >> 5) & 0x3F;
  t.tm_sec = (stamp.time & 0x1F) * 2;
  // -1 leaves mktime to work out whether daylight saving applied.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

}  // namespace pc
