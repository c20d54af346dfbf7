#include "config/speed_field.h"

namespace {

// Listed speeds too wide for the field, known by their low 16 bits;
// slowest first.
constexpr uint32_t kWideSpeeds[] = {115200, 230400};
constexpr uint32_t kFastestNarrowSpeed = 57600;

}  // namespace

uint16_t speed_field(uint32_t bauds) {
  if (bauds <= 0xFFFF) return static_cast<uint16_t>(bauds);
  // Any other wide speed is kept as the listed one below it, never as low
  // bits that would read back as a slow speed.
  uint32_t kept = kFastestNarrowSpeed;
  for (uint32_t wide : kWideSpeeds)
    if (wide <= bauds) kept = wide;
  return static_cast<uint16_t>(kept & 0xFFFF);
}

uint32_t speed_of_field(uint16_t field) {
  for (uint32_t wide : kWideSpeeds)
    if ((wide & 0xFFFF) == field) return wide;
  return field;
}
