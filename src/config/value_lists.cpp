#include "config/value_lists.h"

#include <iterator>

#include "config/speed_field.h"

static_assert(std::size(kSpeedList) == kSpeedCount);

int speed_index(uint32_t bauds) {
  for (int i = 0; i < kSpeedCount - 1; ++i)
    if (kSpeedList[i] == bauds) return i;
  return kSpeedCount - 1;
}

uint16_t next_speed(uint16_t field) {
  return speed_field(kSpeedList[(speed_index(speed_of_field(field)) + 1) % kSpeedCount]);
}

uint8_t next_in_range(uint8_t value, uint8_t first, uint8_t last) {
  return value >= first && value < last ? value + 1 : first;
}
