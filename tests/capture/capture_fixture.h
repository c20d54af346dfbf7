// The real program run headless in a scratch current folder (the memo and
// the files typed in dialogs land there), with helpers for keys, mouse
// reports as a host terminal sends them, cells and files.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "support/harness.h"

namespace zoka_test {

inline std::string alt(char key) {
  return std::string("\x1b") + key;
}

// SGR mouse reports, cells counted from 0.
inline std::string mouse_press(int button, int col, int row) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(col + 1) + ";" +
         std::to_string(row + 1) + "M";
}
inline std::string mouse_release(int button, int col, int row) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(col + 1) + ";" +
         std::to_string(row + 1) + "m";
}
inline std::string mouse_drag_to(int col, int row) {
  return "\x1b[<32;" + std::to_string(col + 1) + ";" + std::to_string(row + 1) + "M";
}
inline std::string click(int col, int row, int button = 0) {
  return mouse_press(button, col, row) + mouse_release(button, col, row);
}

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zoka-capture-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    old_dir_ = here;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    h.reset();
    if (chdir(old_dir_.c_str()) != 0) std::perror("chdir");
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  void start(HarnessOptions options = {}) {
    h = std::make_unique<Harness>(std::move(options));
    ASSERT_TRUE(h->wait_for_text("Aide:ALT-Z"));
    h->run_ms(1500);  // the modem string of start-up
    h->take_sent();
  }
  void start_with_mouse(HarnessOptions options = {}) {
    options.mouse = true;
    start(std::move(options));
  }

  void key(std::string_view host_bytes, uint64_t run_ms = 300) {
    h->type(host_bytes);
    h->run_ms(run_ms);
  }

  std::string cells(int col, int row, int count) const { return h->cells(col, row, count); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string file(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void write_file(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }

  int last_row() const { return h->rows() - 1; }

  // Where `text` (UTF-8) is on the screen as (col, row), or (-1, -1).
  std::pair<int, int> find_on_screen(const std::string& text) const {
    for (int r = 0; r < h->rows(); ++r) {
      const std::string row = h->row(r);
      const size_t at = row.find(text);
      if (at == std::string::npos) continue;
      int col = 0;  // characters, not bytes, before it
      for (size_t i = 0; i < at; ++i) col += (static_cast<uint8_t>(row[i]) & 0xC0) != 0x80;
      return {col, r};
    }
    return {-1, -1};
  }

  std::unique_ptr<Harness> h;
  std::string dir_;
  std::string old_dir_;
};

}  // namespace zoka_test
