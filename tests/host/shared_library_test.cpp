// Call tables taken from shared libraries: a library that is not
// installed, or that lacks one call, gives no table (the line then fails
// with one line naming the package); a complete one gives working calls.
#include "host/shared_library.h"

#include <gtest/gtest.h>

#include <cstring>

namespace host {
namespace {

// clang-format off
#define STRING_CALLS(X) \
  X(strlen) \
  X(strcmp)
// clang-format on
struct StringCalls {
  STRING_CALLS(ZOKA_CALL_FIELD)
  static constexpr char kSoname[] = "libc.so.6";
  [[maybe_unused]] static constexpr char kPackage[] = "libc6";
  bool fill(void* library) { return true STRING_CALLS(ZOKA_TAKE_CALL); }
};

struct MissingCall : StringCalls {
  bool fill(void* library) {
    return StringCalls::fill(library) && take_call(library, "zoka_no_such_call", strlen);
  }
};

struct MissingLibrary : StringCalls {
  static constexpr char kSoname[] = "libzoka-absent.so.9";
  static constexpr char kPackage[] = "zoka-absent";
};

TEST(SharedLibrary, TablesAreCompleteOrAbsent) {
  const StringCalls* libc = library_calls<StringCalls>();
  ASSERT_NE(libc, nullptr);
  EXPECT_EQ(libc->strlen("minitel"), 7u);
  EXPECT_EQ(library_calls<StringCalls>(), libc);  // loaded once

  EXPECT_EQ(library_calls<MissingCall>(), nullptr);
  EXPECT_EQ(library_calls<MissingLibrary>(), nullptr);
  EXPECT_EQ(library_missing<MissingLibrary>(),
            "bibliothèque libzoka-absent.so.9 introuvable : installez le paquet zoka-absent");
}

}  // namespace
}  // namespace host
