// Golden files: text a test produces compared with a file kept under
// tests/golden/. ZOKA_BLESS=1 in the environment writes the file instead,
// for a change that is meant.
#pragma once
#include <gtest/gtest.h>

#include <string>

namespace zoka_test {

// `name` is the file name under tests/golden/ ("menu.txt").
::testing::AssertionResult matches_golden(const std::string& name, const std::string& actual);

// The same for pictures of material that is not ours to copy (shared test
// art): only a digest and the length are kept under tests/golden/. On a
// difference the actual text is written to the temporary folder for review.
::testing::AssertionResult matches_golden_digest(const std::string& name,
                                                 const std::string& actual);

}  // namespace zoka_test
