// The settings of the built-in modem: switches set by AT commands and the
// S-registers, with the factory values that AT&F and ATZ bring back.
#pragma once
#include <array>
#include <cstdint>

namespace host {

// S-register numbers the modem acts on.
enum HayesRegister : uint8_t {
  kRegAutoAnswerRings = 0,
  kRegRingCount = 1,
  kRegEscapeChar = 2,
  kRegCarriageReturn = 3,
  kRegLineFeed = 4,
  kRegBackspace = 5,
  kRegDialToneWait_s = 6,
  kRegCarrierWait_s = 7,
  kRegCommaPause_s = 8,
  kRegCarrierDetect_tenths = 9,
  kRegCarrierLoss_tenths = 10,
  kRegDtmfDuration_ms = 11,
  kRegGuardTime_fiftieths = 12,
};

struct HayesProfile {
  bool echo = true;      // E
  bool quiet = false;    // Q
  bool verbose = true;   // V
  uint8_t x_level = 4;   // X: which result words are told apart
  uint8_t dtr_mode = 2;  // &D: 0 ignored, 1 to command mode, 2 hang up, 3 reset
  uint8_t dcd_mode = 1;  // &C: 0 always on, 1 follows the connection
  std::array<uint8_t, 256> s{};

  static HayesProfile factory() {
    HayesProfile p;
    p.s[kRegEscapeChar] = '+';
    p.s[kRegCarriageReturn] = '\r';
    p.s[kRegLineFeed] = '\n';
    p.s[kRegBackspace] = 8;
    p.s[kRegDialToneWait_s] = 2;
    p.s[kRegCarrierWait_s] = 50;
    p.s[kRegCommaPause_s] = 2;
    p.s[kRegCarrierDetect_tenths] = 6;
    p.s[kRegCarrierLoss_tenths] = 14;
    p.s[kRegDtmfDuration_ms] = 95;
    p.s[kRegGuardTime_fiftieths] = 50;
    return p;
  }
};

}  // namespace host
