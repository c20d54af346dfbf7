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

struct PngLibrary {
  ZOKA_PNG_CALLS(ZOKA_CALL_FIELD)
  static constexpr char kSoname[] = "libpng16.so.16";
  static constexpr char kPackage[] = "libpng16-16";
  bool fill(void* library) { return true ZOKA_PNG_CALLS(ZOKA_TAKE_CALL); }
};

}  // namespace host
