// The libpng calls of PNG screen pictures, taken from libpng16.so.16 with
// the first picture written: a session that prints none loads neither
// libpng nor zlib.
#pragma once
#include <png.h>

#include "host/shared_library.h"

namespace host {

// clang-format off
#define ZOKA_PNG_CALLS(X) \
  X(png_image_write_to_file) \
  X(png_image_free)
// clang-format on

ZOKA_CALL_TABLE(PngLibrary, ZOKA_PNG_CALLS, "libpng16.so.16", "libpng16-16");

}  // namespace host
