// Fuzz target: ZOK packet lines as a remote sends them, checked and
// decoded at every level, then expanded as compressed data; a line that
// decodes must come back the same through the encoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "transfer/rle.h"
#include "transfer/zok/zok_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kZokLineLimit) size = kZokLineLimit;
  const char* line = reinterpret_cast<const char*>(data);
  static uint8_t decoded[kZokDataRoom + 8];
  static uint8_t expanded[kZokDataRoom + 8];
  static char again[kZokLineLimit + 16];
  for (int level : {0, 1, 3}) {
    const ZokCodec codec{level >= 1, true, level};
    const int count = zok_decode_line(codec, line, static_cast<int>(size), decoded);
    if (count < 0 || count > kZokDataRoom) std::abort();
    if (count == 0) continue;
    const int out = rle_expand(count, decoded, expanded, kZokDataRoom);
    if (out > kZokDataRoom) std::abort();
    if (count <= zok_max_data(level)) {
      std::vector<uint8_t> padded(decoded, decoded + count);
      padded.resize(count + 4, 0);
      const int length = zok_encode_line(codec, padded.data(), count, again);
      std::vector<uint8_t> back(kZokDataRoom + 8);
      if (zok_decode_line(codec, again, length, back.data()) != count) std::abort();
      if (std::memcmp(back.data(), decoded, static_cast<size_t>(count)) != 0) std::abort();
    }
  }
  return 0;
}
