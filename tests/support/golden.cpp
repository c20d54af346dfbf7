/*
 * Compares text from a test with a stored file, either in full or as a one-line digest. Both entry
 * points build the path, let one shared helper write or read the file, and compare only when that
 * helper returns no result of its own. Blessing therefore ends the check before any comparison. A
 * full mismatch reports the first differing line, while a digest mismatch saves the actual text
 * elsewhere.
 */
#include "support/golden.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace zoka_test {
namespace {

std::string golden_path(const std::string& name) {
  return std::string(ZOKA_SOURCE_DIR) + "/tests/golden/" + name;
}

// The first line that differs, with its number, to say what changed.
std::string first_difference(const std::string& expected, const std::string& actual) {
  std::istringstream e(expected), a(actual);
  std::string el, al;
  for (int line = 1;; ++line) {
    const bool more_e = static_cast<bool>(std::getline(e, el));
    const bool more_a = static_cast<bool>(std::getline(a, al));
    // Reached when both texts run out with equal lines, as for "a\nb\n" against "a\nb": getline
    // gives the same two lines for each, and only the final newline differs.
    if (!more_e && !more_a) return "only in line ends";
    if (!more_e || !more_a || el != al)
      return "line " + std::to_string(line) + ":\n  golden: " + (more_e ? el : "(end)") +
             "\n  actual: " + (more_a ? al : "(end)");
  }
}

bool blessing() {
  const char* bless = std::getenv("ZOKA_BLESS");
  return bless != nullptr && std::strcmp(bless, "1") == 0;
}

std::string digest_line(const std::string& text) {
  // The hash starts from the FNV offset basis and takes each byte by XOR, then multiply. Empty
  // text leaves the basis unchanged and gives "fnv1a64 cbf29ce484222325 0".
  uint64_t hash = 14695981039346656037ull;  // FNV-1a, 64 bits
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char line[64];
  std::snprintf(line, sizeof line, "fnv1a64 %016" PRIx64 " %zu\n", hash, text.size());
  return line;
}

// Blesses or reads the golden file: on success `expected` holds its text.
// A failure result ends the comparison (written when blessing, or missing).
std::optional<::testing::AssertionResult> read_or_bless(const std::string& path,
                                                        const std::string& kept,
                                                        std::string& expected) {
  if (blessing()) {
    std::ofstream out(path, std::ios::binary);
    out << kept;
    // This covers a failed open as well, because writing to a stream that did not open leaves it
    // failed.
    if (!out) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return ::testing::AssertionFailure() << path << " is missing (ZOKA_BLESS=1 writes it)";
  std::stringstream text;
  text << in.rdbuf();
  expected = text.str();
  // No value means that the caller must still compare; a success held in the optional would end
  // the test as passed.
  return std::nullopt;
}

}  // namespace

::testing::AssertionResult matches_golden_digest(const std::string& name,
                                                 const std::string& actual) {
  const std::string path = golden_path(name);
  const std::string digest = digest_line(actual);
  std::string expected;
  if (auto done = read_or_bless(path, digest, expected)) return *done;
  if (expected == digest) return ::testing::AssertionSuccess();
  namespace fs = std::filesystem;
  const fs::path review = fs::temp_directory_path() / "zoka-golden" / name;
  std::error_code ignored;
  // Made from the parent path because a name may contain subfolders. The error_code overload
  // reports trouble without throwing, so the mismatch itself is still returned to the test.
  fs::create_directories(review.parent_path(), ignored);
  std::ofstream(review, std::ios::binary) << actual;
  return ::testing::AssertionFailure() << path << " differs (ZOKA_BLESS=1 accepts the change); "
                                       << "the actual picture is in " << review.string();
}

::testing::AssertionResult matches_golden(const std::string& name, const std::string& actual) {
  const std::string path = golden_path(name);
  std::string expected;
  if (auto done = read_or_bless(path, actual, expected)) return *done;
  if (expected == actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << " differs (ZOKA_BLESS=1 accepts the change), "
                                       << first_difference(expected, actual);
}

}  // namespace zoka_test
