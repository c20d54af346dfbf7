// The session log's buffer: written in whole 10000-byte blocks, the rest
// at close.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "base/session.h"
#include "capture/log_file.h"
#include "pc/dos_files.h"

namespace {

class LogBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zoka-log-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    path_ = pattern;
    log_handle = pc::dos_open(path_.c_str(), pc::kDosReadWrite | pc::kDosAppend | pc::kDosCreate);
    ASSERT_NE(log_handle, pc::kDosNoHandle);
    log_write_buffer = buffer_;
    log_fill = 0;
    log_state = 1;
  }
  void TearDown() override {
    log_close();
    log_write_buffer = nullptr;
    std::remove(path_.c_str());
  }
  std::string file_bytes() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string path_;
  uint8_t buffer_[kLogWriteBufferSize] = {};
};

char nth_byte(int i) {
  return static_cast<char>(i % 251);
}

TEST_F(LogBufferTest, FullBufferIsWrittenInOneBlock) {
  for (int i = 0; i < kLogWriteBufferSize - 1; ++i) log_byte(static_cast<uint8_t>(nth_byte(i)));
  EXPECT_EQ(file_bytes().size(), 0u);

  log_byte(static_cast<uint8_t>(nth_byte(kLogWriteBufferSize - 1)));
  EXPECT_EQ(file_bytes().size(), static_cast<size_t>(kLogWriteBufferSize));
  EXPECT_EQ(log_fill, 0);

  log_byte('!');  // the 10001st waits in the buffer
  EXPECT_EQ(file_bytes().size(), static_cast<size_t>(kLogWriteBufferSize));
  EXPECT_EQ(log_fill, 1);
}

// A run that crosses the end of the buffer is written as the same bytes,
// in the same 10000-byte blocks, as one byte at a time would be.
TEST_F(LogBufferTest, RunAcrossTheBufferEndIsWrittenInWholeBlocks) {
  std::string bytes;
  for (int i = 0; i < 2 * kLogWriteBufferSize + 300; ++i) bytes += nth_byte(i * 7);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  log_bytes(data, kLogWriteBufferSize - 10);
  log_bytes(data + kLogWriteBufferSize - 10, 20);
  EXPECT_EQ(file_bytes(), bytes.substr(0, kLogWriteBufferSize));
  EXPECT_EQ(log_fill, 10);
  log_bytes(data + kLogWriteBufferSize + 10, bytes.size() - kLogWriteBufferSize - 10);
  EXPECT_EQ(file_bytes(), bytes.substr(0, 2 * kLogWriteBufferSize));
  log_flush();
  EXPECT_EQ(file_bytes(), bytes);
}

TEST_F(LogBufferTest, CloseWritesTheRestAndClosesTheLog) {
  std::snprintf(log_file_name, sizeof log_file_name, "SESSION.LOG");
  for (char c : std::string("ATDT 3615\r\nCONNECT")) log_byte(static_cast<uint8_t>(c));
  log_close();
  EXPECT_EQ(file_bytes(), "ATDT 3615\r\nCONNECT");
  EXPECT_EQ(log_state, 0);
  EXPECT_EQ(log_handle, pc::kDosNoHandle);
  EXPECT_EQ(log_file_name[0], 0);
  EXPECT_EQ(log_fill, 0);
}

}  // namespace
