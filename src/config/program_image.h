// The program image appended to the executable: an 84-byte header whose
// bytes 0x23 (u32), 0x27 (u32) and 0x2B (u16) locate the settings record
// and the packed closing screen (offsets from the image start), then the
// record, then the closing-screen block. A 16-byte trailer at the very end
// of the file (magic, u64 image offset) finds the image, so the image can
// follow any executable and be replaced in place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "config/config_block.h"

constexpr size_t kImageHeaderBytes = 84;
constexpr size_t kImageTrailerBytes = 16;
constexpr size_t kImageRecordOffsetAt = 0x23;
constexpr size_t kImageClosingOffsetAt = 0x27;
constexpr size_t kImageClosingLengthAt = 0x2B;
constexpr char kImageTrailerMagic[8] = {'Z', 'O', 'K', 'A', 'I', 'M', 'G', '1'};

// Where the pieces lie, as offsets from the start of the file.
struct ImageLayout {
  uint64_t image_offset;
  uint64_t image_length;  // header to trailer, trailer excluded
  uint64_t record_offset;
  uint64_t closing_offset;
  uint16_t closing_length;
};

// Header, record and closing-screen block, without the trailer.
std::vector<uint8_t> build_program_image(const ConfigBlock& record,
                                         const std::vector<uint8_t>& closing_block);

// The trailer that points at an image starting at `image_offset`.
std::vector<uint8_t> image_trailer(uint64_t image_offset);

// Reads the trailer (the last 16 bytes of a file of `file_size` bytes);
// the image offset when the magic is there and the offset makes sense.
std::optional<uint64_t> parse_image_trailer(const uint8_t* trailer, uint64_t file_size);

// Reads the 84-byte header of an image of `image_length` bytes at
// `image_offset`; nothing when a locator points outside the image.
std::optional<ImageLayout> parse_image_header(const uint8_t* header, uint64_t image_offset,
                                              uint64_t image_length);

// The closing-screen block that says there is no closing screen (both
// lengths zero).
std::vector<uint8_t> empty_closing_block();

// Finding the program image in an open file (through the DOS services).
// The image of the file open as `handle`; nothing when the file has no
// image or its locators point outside it.
std::optional<ImageLayout> read_image_layout(int handle);
