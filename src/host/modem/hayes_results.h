// Result words of the built-in modem, in words (V1) or digits (V0), as the
// X level lets them through.
#pragma once
#include <cstdint>
#include <string>

#include "host/modem/hayes_profile.h"

namespace host {

enum class HayesResult {
  kOk,
  kConnect,
  kRing,
  kNoCarrier,
  kError,
  kNoDialtone,
  kBusy,
  kNoAnswer,
  kVoice
};

// The bytes the modem sends for `result` ("" when quiet). `baud` is the
// speed a CONNECT reports.
std::string hayes_result_text(HayesResult result, const HayesProfile& profile, uint32_t baud);

}  // namespace host
