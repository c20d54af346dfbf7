// The nettle calls of ws:// and wss:// lines (the SHA-1 and base64 of the
// WebSocket upgrade), taken from libnettle.so.8 when the first such line
// is called: a plain ws:// line has no need of OpenSSL, which costs ten
// times the memory.
#pragma once
#include <nettle/base64.h>
#include <nettle/sha1.h>

#include "host/shared_library.h"

namespace host {

// The header's short names are macros: the table takes the real symbols.
// clang-format off
#define ZOKA_NETTLE_CALLS(X) \
  X(nettle_sha1_init) \
  X(nettle_sha1_update) \
  X(nettle_sha1_digest) \
  X(nettle_base64_encode_raw)
// clang-format on

ZOKA_CALL_TABLE(NettleLibrary, ZOKA_NETTLE_CALLS, "libnettle.so.8", "libnettle8");

}  // namespace host
