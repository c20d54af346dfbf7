// Building and reading the program image locators, and finding the image
// in an open file.
#include "config/program_image.h"

#include <cstdint>
#include <cstring>

#include "pc/dos_files.h"

namespace {

void put_le(std::vector<uint8_t>& out, size_t at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t get_le(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Offset of the header's own mark: the locators sit at fixed bytes, the
// rest of the header carries a readable name for anyone who looks.
constexpr char kHeaderMark[] = "zoka program image";

}  // namespace

std::vector<uint8_t> build_program_image(const ConfigBlock& record,
                                         const std::vector<uint8_t>& closing_block) {
  const size_t closing_length = closing_block.size() > 0xFFFF ? 0xFFFF : closing_block.size();
  std::vector<uint8_t> image(kImageHeaderBytes, 0);
  std::memcpy(image.data(), kHeaderMark, sizeof kHeaderMark - 1);
  const uint64_t record_offset = kImageHeaderBytes;
  const uint64_t closing_offset = record_offset + sizeof(ConfigBlock);
  put_le(image, kImageRecordOffsetAt, record_offset, 4);
  put_le(image, kImageClosingOffsetAt, closing_offset, 4);
  put_le(image, kImageClosingLengthAt, closing_length, 2);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  image.insert(image.end(), bytes, bytes + sizeof(ConfigBlock));
  image.insert(image.end(), closing_block.begin(), closing_block.begin() + closing_length);
  return image;
}

std::vector<uint8_t> image_trailer(uint64_t image_offset) {
  std::vector<uint8_t> trailer(kImageTrailerBytes, 0);
  std::memcpy(trailer.data(), kImageTrailerMagic, sizeof kImageTrailerMagic);
  put_le(trailer, 8, image_offset, 8);
  return trailer;
}

std::optional<uint64_t> parse_image_trailer(const uint8_t* trailer, uint64_t file_size) {
  if (file_size < kImageTrailerBytes + kImageHeaderBytes) return std::nullopt;
  if (std::memcmp(trailer, kImageTrailerMagic, sizeof kImageTrailerMagic) != 0) return std::nullopt;
  const uint64_t image_offset = get_le(trailer + 8, 8);
  if (image_offset > file_size - kImageTrailerBytes - kImageHeaderBytes) return std::nullopt;
  return image_offset;
}

std::optional<ImageLayout> parse_image_header(const uint8_t* header, uint64_t image_offset,
                                              uint64_t image_length) {
  const uint64_t record = get_le(header + kImageRecordOffsetAt, 4);
  const uint64_t closing = get_le(header + kImageClosingOffsetAt, 4);
  const uint16_t closing_length = static_cast<uint16_t>(get_le(header + kImageClosingLengthAt, 2));
  if (record < kImageHeaderBytes || record > image_length ||
      image_length - record < sizeof(ConfigBlock))
    return std::nullopt;
  if (closing > image_length || image_length - closing < closing_length) return std::nullopt;
  return ImageLayout{image_offset, image_length, image_offset + record, image_offset + closing,
                     closing_length};
}

std::vector<uint8_t> empty_closing_block() {
  return std::vector<uint8_t>(4, 0);
}

// Reads the trailer, then the header it points at.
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
