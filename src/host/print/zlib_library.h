// The zlib calls that read console fonts (gzipped or not), taken from
// libz.so.1 with the first font read.
#pragma once
#include <zlib.h>

#include "host/shared_library.h"

namespace host {

// clang-format off
#define ZOKA_ZLIB_CALLS(X) \
  X(gzopen) \
  X(gzread) \
  X(gzclose)
// clang-format on

struct ZlibLibrary {
  ZOKA_ZLIB_CALLS(ZOKA_CALL_FIELD)
  static constexpr char kSoname[] = "libz.so.1";
  static constexpr char kPackage[] = "zlib1g";
  bool fill(void* library) { return true ZOKA_ZLIB_CALLS(ZOKA_TAKE_CALL); }
};

}  // namespace host
