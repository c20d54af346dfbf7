// Runs a piece of a test where file permissions apply: in a child process
// that, when the tests run as root (as CI does), drops to the user nobody.
#pragma once
#include <functional>

namespace zoka_test {

// The exit status of `body` run in the child, or -1 when it crashed.
int run_without_privileges(const std::function<int()>& body);

}  // namespace zoka_test
