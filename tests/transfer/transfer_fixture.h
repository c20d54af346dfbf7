// What every transfer test starts from: a fresh screen, the default
// settings record without sound, and a private folder with file helpers.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "config/config_block.h"
#include "pc/dos_files.h"
#include "screen/screen_fixture.h"
#include "sound/music.h"

// Ties the screen set-up, the global settings and a temporary directory to the life of one test.
// The base set-up runs first and the base tear-down last, after the directory is deleted with all
// its contents. The file helpers take bare names and resolve them against that directory.
class TransferTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    config = default_config();
    sound_effects_active = 0;
    char pattern[] = "/tmp/zoka-xfer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }

  void TearDown() override {
    std::filesystem::remove_all(dir);
    ScreenTest::TearDown();
  }

  std::string path(const std::string& name) const { return dir + "/" + name; }
  void write_file(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string read_file(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  int open_file(const std::string& name, unsigned mode) const {
    return pc::dos_open(path(name).c_str(), mode);
  }
  // Trailing blanks dropped.
  static std::string text_at(int col, int row, int count) {
    // row_text takes the row first, the reverse of this function's order. On an all-blank field
    // the search gives npos, and npos + 1 wraps to 0, so the result is empty.
    std::string text = row_text(row, col, count);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  std::string dir;
};
