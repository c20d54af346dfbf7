// Fuzz target: the file information of a ZFILE subpacket or YMODEM block 0
// cut to a local name; it must be a short name without folders.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "transfer/batch/batch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char name[13];
  received_file_name(data, size, name);
  const size_t length = strnlen(name, sizeof name);
  if (length > 12) std::abort();
  for (size_t i = 0; i < length; ++i)
    if (name[i] == '\\' || name[i] == '/' || name[i] == ':') std::abort();
  return 0;
}
