#include "config/value_lists.h"

int speed_index(uint16_t baud_rate) {
  for (int i = 0; i < kSpeedCount - 1; ++i)
    if (kSpeedList[i] == baud_rate) return i;
  return kSpeedCount - 1;
}

uint16_t next_speed(uint16_t baud_rate) {
  return kSpeedList[(speed_index(baud_rate) + 1) % kSpeedCount];
}

uint8_t next_in_range(uint8_t value, uint8_t first, uint8_t last) {
  return value >= first && value < last ? value + 1 : first;
}
