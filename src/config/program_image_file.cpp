// Reads the trailer, then the header it points at.
#include "config/program_image_file.h"

#include <cstdint>

#include "pc/dos_files.h"

namespace {

bool read_at(int handle, uint64_t offset, uint8_t* bytes, uint32_t count) {
  return pc::dos_seek(handle, static_cast<int64_t>(offset), 0) == static_cast<int64_t>(offset) &&
         pc::dos_read(handle, bytes, count) == static_cast<int32_t>(count);
}

}  // namespace

std::optional<ImageLayout> read_image_layout(int handle) {
  const int64_t size = pc::dos_file_size(handle);
  if (size < static_cast<int64_t>(kImageTrailerBytes)) return std::nullopt;
  const auto file_size = static_cast<uint64_t>(size);
  uint8_t trailer[kImageTrailerBytes];
  if (!read_at(handle, file_size - kImageTrailerBytes, trailer, sizeof trailer))
    return std::nullopt;
  const auto image_offset = parse_image_trailer(trailer, file_size);
  if (!image_offset) return std::nullopt;
  uint8_t header[kImageHeaderBytes];
  if (!read_at(handle, *image_offset, header, sizeof header)) return std::nullopt;
  return parse_image_header(header, *image_offset, file_size - kImageTrailerBytes - *image_offset);
}
