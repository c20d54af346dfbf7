// A key as the PC keyboard and its BIOS give it: scan code, character
// (0 for keys without one) and the shift flags of 0040:0017.
#pragma once
#include <cstdint>

namespace host {

struct PcKey {
  uint8_t scan_code = 0;
  uint8_t character = 0;
  uint8_t shift_flags = 0;
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

// Modifiers as host terminals report them (xterm's parameter minus one).
constexpr uint8_t kModShift = 0x01;
constexpr uint8_t kModAlt = 0x02;
constexpr uint8_t kModCtrl = 0x04;
constexpr uint8_t kModMeta = 0x08;  // taken as Alt

}  // namespace host
