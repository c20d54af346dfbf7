#include "support/golden.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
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
    if (!more_e && !more_a) return "only in line ends";
    if (!more_e || !more_a || el != al)
      return "line " + std::to_string(line) + ":\n  golden: " + (more_e ? el : "(end)") +
             "\n  actual: " + (more_a ? al : "(end)");
  }
}

}  // namespace

::testing::AssertionResult matches_golden(const std::string& name, const std::string& actual) {
  const std::string path = golden_path(name);
  const char* bless = std::getenv("ZOKA_BLESS");
  if (bless != nullptr && std::strcmp(bless, "1") == 0) {
    std::ofstream out(path, std::ios::binary);
    out << actual;
    if (!out) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return ::testing::AssertionFailure() << path << " is missing (ZOKA_BLESS=1 writes it)";
  std::stringstream expected;
  expected << in.rdbuf();
  if (expected.str() == actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << " differs (ZOKA_BLESS=1 accepts the change), "
                                       << first_difference(expected.str(), actual);
}

}  // namespace zoka_test
