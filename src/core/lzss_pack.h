// The packer of the screen block (the build packs the closing screen with
// it): the exact inverse of unpack_screen.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// LZSS with the ring unpack_screen uses; greedy longest matches, never a
// reference to a ring position the decoder has not written or filled.
std::vector<uint8_t> lzss_pack(const uint8_t* data, size_t size);

// The whole block: unpacked length, packed length, packed data. Empty when
// the image or its packing does not fit the 16-bit lengths.
std::vector<uint8_t> pack_screen_block(const uint8_t* image, size_t size);
