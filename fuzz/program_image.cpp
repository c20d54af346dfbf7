// Fuzz target: the program image locators read from the end of any file
// (a damaged, truncated or foreign executable).
#include "config/program_image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kImageTrailerBytes) return 0;
  const auto offset = parse_image_trailer(data + size - kImageTrailerBytes, size);
  if (!offset) return 0;
  if (*offset + kImageHeaderBytes + kImageTrailerBytes > size) std::abort();
  const uint64_t image_length = size - kImageTrailerBytes - *offset;
  const auto layout = parse_image_header(data + *offset, *offset, image_length);
  if (!layout) return 0;
  // Whatever the bytes say, every piece lies inside the image.
  const uint64_t image_end = *offset + image_length;
  if (layout->record_offset + sizeof(ConfigBlock) > image_end) std::abort();
  if (layout->closing_offset + layout->closing_length > image_end) std::abort();
  volatile uint8_t touch = data[layout->record_offset + sizeof(ConfigBlock) - 1];
  if (layout->closing_length) touch = data[layout->closing_offset + layout->closing_length - 1];
  (void)touch;
  return 0;
}
