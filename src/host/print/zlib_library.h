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

ZOKA_CALL_TABLE(ZlibLibrary, ZOKA_ZLIB_CALLS, "libz.so.1", "zlib1g");

}  // namespace host
