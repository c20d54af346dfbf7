// The modem's answers the dialer looks for, found anywhere in what it
// sent ("NO CARRIER" holds "CARRIER"), in the order they are tried.
#pragma once
#include <cstddef>
#include <cstdint>

enum class DialResult {
  kNone,
  kConnect,
  kBusy,
  kNoCarrier,
  kNoDialtone,
  kNoAnswer,
  kError,
  kVoice
};

// The first word of the table found in `text`; kNone when none is.
DialResult find_dial_result(const uint8_t* text, size_t length);
