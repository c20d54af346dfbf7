// The UART model against the trace scripts of tests/pc/traces/.
#include "uart_trace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> trace_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(ZOKA_SOURCE_DIR) / "tests/pc/traces"))
    if (entry.path().extension() == ".trace") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class UartTrace : public testing::TestWithParam<std::string> {};

TEST_P(UartTrace, Passes) {
  std::ifstream file(fs::path(ZOKA_SOURCE_DIR) / "tests/pc/traces" / (GetParam() + ".trace"));
  ASSERT_TRUE(file) << GetParam();
  std::stringstream script;
  script << file.rdbuf();
  EXPECT_EQ(zoka_test::run_uart_trace(script.str()), "");
}

INSTANTIATE_TEST_SUITE_P(Scripts, UartTrace, testing::ValuesIn(trace_names()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

// The runner itself must catch a wrong expectation, or every trace passes.
TEST(UartTraceRunner, ReportsTheFirstMismatch) {
  EXPECT_EQ(zoka_test::run_uart_trace("out 7 12\nin 7 13\n"),
            "line 2: register 7 read 12, expected 13");
  EXPECT_EQ(zoka_test::run_uart_trace("out 4 08\nout 1 02\nirq 0\n"),
            "line 3: 1 interrupts, expected 0");
  EXPECT_EQ(zoka_test::run_uart_trace("frob\n"), "line 1: unknown command \"frob\"");
}

}  // namespace
