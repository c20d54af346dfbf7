// Finding the program image in an open file (through the DOS services).
#pragma once
#include <optional>

#include "config/program_image.h"

// The image of the file open as `handle`; nothing when the file has no
// image or its locators point outside it.
std::optional<ImageLayout> read_image_layout(int handle);
