/*
 * Turns a modem result into the bytes sent to the program, as a word or a number according to the
 * profile. The result is first lowered to what the X level can tell apart, and only then put into
 * either form, so both forms agree. The speed is added to a connect alone, from X1 up.
 */
#include "host/hayes_results.h"

namespace host {

namespace {

struct SpeedCode {
  uint32_t baud;
  int code;
};

// Numeric CONNECT codes as the common chip sets number them.
constexpr SpeedCode kConnectCodes[] = {{600, 9},    {1200, 5},   {2400, 10},  {4800, 11},
                                       {7200, 13},  {9600, 12},  {12000, 14}, {14400, 15},
                                       {19200, 16}, {38400, 17}, {57600, 18}, {115200, 19}};

// What a lower X level reports in place of a word it does not tell apart.
HayesResult at_level(HayesResult result, uint8_t x_level) {
  // X2 knows the dial tone but not busy, X3 the other way round, and X4 knows both. So kBusy at X2
  // becomes NO CARRIER, as kNoDialtone does at X3.
  switch (result) {
    case HayesResult::kNoDialtone:
      return x_level == 2 || x_level >= 4 ? result : HayesResult::kNoCarrier;
    case HayesResult::kBusy:
    case HayesResult::kNoAnswer:
      return x_level >= 3 ? result : HayesResult::kNoCarrier;
    default:
      return result;
  }
}

}  // namespace

std::string hayes_result_text(HayesResult result, const HayesProfile& profile, uint32_t baud) {
  if (profile.quiet) return "";
  result = at_level(result, profile.x_level);
  // At 300 baud or less the plain CONNECT is kept, whatever the X level.
  const bool with_speed = result == HayesResult::kConnect && profile.x_level >= 1 && baud > 300;
  const std::string cr(1, static_cast<char>(profile.s[kRegCarriageReturn]));
  const std::string lf(1, static_cast<char>(profile.s[kRegLineFeed]));
  if (!profile.verbose) {
    int code = 0;
    switch (result) {
      case HayesResult::kOk:
        code = 0;
        break;
      case HayesResult::kConnect:
        code = 1;
        break;
      case HayesResult::kRing:
        code = 2;
        break;
      case HayesResult::kNoCarrier:
        code = 3;
        break;
      case HayesResult::kError:
        code = 4;
        break;
      case HayesResult::kNoDialtone:
        code = 6;
        break;
      case HayesResult::kBusy:
        code = 7;
        break;
      case HayesResult::kNoAnswer:
        code = 8;
        break;
    }
    if (with_speed) {
      // A rate that is not in the table keeps code 1: 28800 gives "1" here, though the verbose
      // form says CONNECT 28800.
      for (const auto& entry : kConnectCodes) {
        if (entry.baud == baud) code = entry.code;
      }
    }
    // The numeric form ends with the S-register carriage return alone; the line feed frames only
    // the words.
    return std::to_string(code) + cr;
  }
  std::string word;
  switch (result) {
    case HayesResult::kOk:
      word = "OK";
      break;
    case HayesResult::kConnect:
      word = "CONNECT";
      break;
    case HayesResult::kRing:
      word = "RING";
      break;
    case HayesResult::kNoCarrier:
      word = "NO CARRIER";
      break;
    case HayesResult::kError:
      word = "ERROR";
      break;
    case HayesResult::kNoDialtone:
      word = "NO DIALTONE";
      break;
    case HayesResult::kBusy:
      word = "BUSY";
      break;
    case HayesResult::kNoAnswer:
      word = "NO ANSWER";
      break;
  }
  if (with_speed) word += " " + std::to_string(baud);
  return cr + lf + word + cr + lf;
}

}  // namespace host
