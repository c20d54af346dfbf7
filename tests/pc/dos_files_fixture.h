// A scratch folder mapped as drive C: for the DOS file service tests.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zoka-dos-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    std::filesystem::permissions(root_, std::filesystem::perms(0755));
    setenv("ZOKA_DRIVE_C", root_.c_str(), 1);
    unsetenv("ZOKA_DRIVE_D");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::string host(const std::string& relative) const { return root_ + "/" + relative; }

  void make_file(const std::string& relative, const std::string& content = "") const {
    std::filesystem::create_directories(std::filesystem::path(host(relative)).parent_path());
    std::ofstream(host(relative), std::ios::binary) << content;
  }
  void make_folder(const std::string& relative) const {
    std::filesystem::create_directories(host(relative));
  }
  std::string content_of(const std::string& relative) const {
    std::ifstream in(host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string root_;
};
