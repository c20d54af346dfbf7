// Runs every scripted terminal test of tests/term/scripts, one test each.
#include <string>

#include "support/term_script.h"
#include "terminal_fixture.h"

namespace {

// Runs each script file as its own test on a fresh terminal; the runner gets the file, the test
// line and a callback that steps the terminal until idle.
class TermScriptTest : public TerminalTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(TermScriptTest, Runs) {
  zoka_test::run_term_script(GetParam(), line, [this] { run_terminal(); });
}

INSTANTIATE_TEST_SUITE_P(Scripts, TermScriptTest,
                         ::testing::ValuesIn(zoka_test::term_script_files(ZOKA_SOURCE_DIR
                                                                          "/tests/term/scripts")),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // Googletest needs these names unique, with letters, digits and
                           // underscores.
                           return zoka_test::term_script_name(info.param);
                         });

}  // namespace
