// The real program run headless for the command-key tests: started up to
// its terminal, with the modem string already gone out, and helpers to
// read cells and to press keys as a host terminal sends them.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "support/harness.h"

namespace zoka_test {

// ALT with a key, as a terminal whose Alt sends ESC types it.
inline std::string alt(char key) {
  return std::string("\x1b") + key;
}

class CommandKeys : public ::testing::Test {
 protected:
  void start(HarnessOptions options = {}) {
    h = std::make_unique<Harness>(std::move(options));
    // One harness per test: the program's globals live for the process.
    ASSERT_TRUE(h->wait_for_text("Aide:ALT-Z"));
    h->run_ms(1500);  // the modem string of start-up
    h->take_sent();
  }

  // Types host bytes and lets the program act on them.
  void key(std::string_view host_bytes, uint64_t run_ms = 600) {
    h->type(host_bytes);
    h->run_ms(run_ms);
  }

  std::string cells(int col, int row, int count) const { return h->cells(col, row, count); }

  int last_row() const { return h->rows() - 1; }

  std::unique_ptr<Harness> h;
};

}  // namespace zoka_test
