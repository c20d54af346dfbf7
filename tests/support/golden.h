// Golden files: text a test produces compared with a file kept under
// tests/golden/. ZOKA_BLESS=1 in the environment writes the file instead,
// for a change that is meant.
#pragma once
#include <gtest/gtest.h>

#include <string>

namespace zoka_test {

// `name` is the file name under tests/golden/ ("menu.txt").
::testing::AssertionResult matches_golden(const std::string& name, const std::string& actual);

}  // namespace zoka_test
