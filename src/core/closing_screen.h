// The closing screen shown when the program ends: a text-mode picture
// stored packed in the program image, unpacked once at start and copied to
// the screen at the exit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kClosingScreenCols = 80;
constexpr int kClosingScreenRows = 23;
constexpr size_t kClosingScreenBytes = kClosingScreenCols * kClosingScreenRows * 2;  // 3680

// The picture of this program, cells as the text video memory lays them
// out (character, attribute) from row 0.
std::vector<uint8_t> closing_screen_image();

// The packed block the build stores in the program image.
std::vector<uint8_t> closing_screen_block();

// At start: unpacks the block read from the executable and keeps the
// picture until the end (none when the block holds none).
void load_closing_screen(const uint8_t* block, size_t block_bytes);
bool closing_screen_loaded();

// Copies the picture to the start of text video memory, when there is one.
void show_closing_screen();
