// The program image: locators, trailer, and the tool that appends it.
#include "config/program_image.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image_tool.h"

namespace {

std::vector<uint8_t> file_with_image(const std::vector<uint8_t>& program,
                                     const std::vector<uint8_t>& closing) {
  std::vector<uint8_t> file = program;
  const auto image = build_program_image(default_config(), closing);
  const auto trailer = image_trailer(program.size());
  file.insert(file.end(), image.begin(), image.end());
  file.insert(file.end(), trailer.begin(), trailer.end());
  return file;
}

std::optional<ImageLayout> layout_of(const std::vector<uint8_t>& file) {
  const auto offset =
      parse_image_trailer(file.data() + file.size() - kImageTrailerBytes, file.size());
  if (!offset) return std::nullopt;
  return parse_image_header(file.data() + *offset, *offset,
                            file.size() - kImageTrailerBytes - *offset);
}

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(ProgramImage, LocatorsPointAtTheRecordAndTheClosingBlock) {
  const std::vector<uint8_t> program(1001, 0x90);
  const std::vector<uint8_t> closing = {0x60, 0x0E, 3, 0, 0xFF, 'A', 'B'};
  const auto file = file_with_image(program, closing);
  const uint8_t* header = file.data() + 1001;
  // Header bytes 0x23, 0x27 and 0x2B, little-endian, from the image start.
  EXPECT_EQ(header[0x23] | header[0x24] << 8, 84);
  EXPECT_EQ(header[0x27] | header[0x28] << 8, 84 + 4376);
  EXPECT_EQ(header[0x2B] | header[0x2C] << 8, 7);
  const auto layout = layout_of(file);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->record_offset, 1001u + 84);
  EXPECT_EQ(layout->closing_length, 7);
  EXPECT_EQ(std::memcmp(file.data() + layout->closing_offset, closing.data(), 7), 0);
  const ConfigBlock defaults = default_config();
  EXPECT_EQ(std::memcmp(file.data() + layout->record_offset, &defaults, sizeof defaults), 0);
}

TEST(ProgramImage, DamagedTrailersAndLocatorsAreRefused) {
  const auto good = file_with_image(std::vector<uint8_t>(64, 1), empty_closing_block());
  ASSERT_TRUE(layout_of(good));
  struct Damage {
    const char* what;
    size_t at_from_end;  // byte counted from the end of the file
    uint8_t value;
  } damages[] = {
      {"magic", 16, 'X'},
      {"image offset past the end", 2, 0x10},
  };
  for (const auto& d : damages) {
    auto file = good;
    file[file.size() - d.at_from_end] = d.value;
    EXPECT_FALSE(layout_of(file)) << d.what;
  }
  struct HeaderDamage {
    const char* what;
    size_t at;
    uint8_t value;
  } header_damages[] = {
      {"record offset inside the header", 0x23, 10},
      {"record past the image", 0x25, 1},
      {"closing block past the image", 0x28, 0x7F},
      {"closing length past the image", 0x2C, 0x40},
  };
  for (const auto& d : header_damages) {
    auto file = good;
    file[64 + d.at] = d.value;
    EXPECT_FALSE(layout_of(file)) << d.what;
  }
  EXPECT_FALSE(parse_image_trailer(good.data(), 50));  // too small to hold an image
}

class ImageToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zoka-image-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(ImageToolTest, AppendReplacesAnImageAlreadyThere) {
  const std::string program = dir_ + "/prog";
  std::filesystem::copy_file("/bin/true", program);
  const auto original_size = std::filesystem::file_size(program);
  ASSERT_EQ(run_image_tool("append", program), 0);
  const auto once = read_bytes(program);
  ASSERT_EQ(run_image_tool("append", program), 0);
  const auto twice = read_bytes(program);
  EXPECT_EQ(twice.size(), once.size());
  const auto layout = layout_of(twice);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->image_offset, original_size);
  EXPECT_EQ(std::system(("'" + program + "'").c_str()), 0);  // still runs
  EXPECT_NE(std::filesystem::status(program).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
}

TEST_F(ImageToolTest, StandaloneImageHoldsTheDefaultRecord) {
  const std::string image = dir_ + "/zoka.img";
  ASSERT_EQ(run_image_tool("write", image), 0);
  const std::string record = record_read_by_tool(image);
  ASSERT_EQ(record.size(), sizeof(ConfigBlock));
  ConfigBlock read;
  std::memcpy(&read, record.data(), sizeof read);
  ConfigBlock expected = default_config(read.build_time);
  EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0);
  EXPECT_NE(read.build_time + 0, 0u);                   // a packed field is read by value
  EXPECT_NE(run_image_tool("record", "/bin/true"), 0);  // no image: said, not guessed
}

TEST(BuiltProgram, CarriesTheDefaultRecord) {
  const std::string zoka = std::string(ZOKA_BINARY_DIR) + "/zoka";
  if (!std::filesystem::exists(zoka)) GTEST_SKIP() << "zoka is not built in this tree";
  const std::string record = record_read_by_tool(zoka);
  ASSERT_EQ(record.size(), sizeof(ConfigBlock));
  ConfigBlock read;
  std::memcpy(&read, record.data(), sizeof read);
  const ConfigBlock expected = default_config(read.build_time);
  EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0);
}
