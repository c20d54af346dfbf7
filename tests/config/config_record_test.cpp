// The default record as bytes: the offsets and widths are a file format
// that records written by every earlier build rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "config/config_block.h"

namespace {

const uint8_t* bytes_of(const ConfigBlock& b) {
  return reinterpret_cast<const uint8_t*>(&b);
}

unsigned word_at(const ConfigBlock& b, size_t offset) {
  return bytes_of(b)[offset] | (bytes_of(b)[offset + 1] << 8);
}

std::string text_at(const ConfigBlock& b, size_t offset) {
  return reinterpret_cast<const char*>(bytes_of(b) + offset);
}

}  // namespace

TEST(DefaultRecord, NumbersSitAtTheirOffsets) {
  const ConfigBlock b = default_config(0x12345678);
  struct Case {
    size_t offset;
    int width;
    unsigned value;
  } cases[] = {
      {44, 2, 0x5678}, {46, 2, 0x1234},                                    // build_time
      {48, 2, 4},      {50, 2, 0},      {52, 1, 3},      {53, 2, 0xE100},  // 57600 at an odd offset
      {55, 1, 0},      {56, 1, 8},      {57, 1, 1},      {58, 1, 2},      {59, 1, 1},
      {60, 1, 1},      {389, 1, 25},    {390, 1, 2},     {535, 1, 1},     {536, 1, 1},
      {537, 1, 0},     {538, 1, 0},     {539, 1, 1},     {540, 1, 1},     {541, 1, 1},
      {542, 1, 1},     {543, 1, 50},    {544, 1, 10},    {545, 1, 7},     {546, 2, 2000},
      {548, 2, 800},   {550, 2, 33},    {552, 2, 66},    {554, 2, 0x3F8}, {556, 1, 4},
      {557, 2, 0x2F8}, {559, 1, 3},     {560, 2, 0x3E8}, {562, 1, 4},     {563, 2, 0x2E8},
      {565, 1, 3},
  };
  for (const auto& c : cases) {
    const unsigned got = c.width == 2 ? word_at(b, c.offset) : bytes_of(b)[c.offset];
    EXPECT_EQ(got, c.value) << "offset " << c.offset;
  }
  for (size_t i = 453; i < 535; ++i) EXPECT_EQ(bytes_of(b)[i], 0) << "reserved " << i;
}

TEST(DefaultRecord, TextsSitInTheirSlots) {
  const ConfigBlock b = default_config();
  struct Case {
    size_t offset;
    const char* text;
  } cases[] = {
      {61, "C:\\DL\\"}, {102, "C:\\UL\\"},        {143, "~AT&F&A3&B1&H1&K3&R2&W~^M"},
      {184, "ATDT"},    {225, "~~~+++~~~ATH0^M"}, {266, "ATS34=8^M"},
      {307, "ATR^M"},   {348, "ATB0^M"},          {391, ""},
      {432, "> "},
  };
  for (const auto& c : cases) EXPECT_EQ(text_at(b, c.offset), c.text) << "offset " << c.offset;
  EXPECT_EQ(std::strlen(b.banner), 32u);
}

TEST(DefaultRecord, MouseMenuHasTheBuiltInLabelsAndFreeSlots) {
  const ConfigBlock b = default_config();
  const char* const built_in[16] = {"APPEL   ", "RACCROCH", "FIN     ", "LOG     ",
                                    "CLS     ", "AIDE    ", "BACK    ", "ECRAN   ",
                                    "TTY     ", "ANSI    ", "QNX     ", "MINITEL ",
                                    "HEURE   ", "SYSTEME ", "Bloc txt", "reconfig"};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(text_at(b, 1976 + 75 * i), built_in[i]);
    EXPECT_EQ(text_at(b, 1976 + 75 * i + 9), "");
  }
  int samples = 0, free_slots = 0;
  for (int i = 16; i < 32; ++i) {
    const uint8_t* label = bytes_of(b) + 1976 + 75 * i;
    EXPECT_EQ(label[8], 0);
    if (std::all_of(label, label + 8, [](uint8_t c) { return c == 0xFA; })) {
      ++free_slots;
      EXPECT_EQ(label[9], 0) << "a free slot has no text";
    } else {
      ++samples;
      EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(label)), 8u);
      EXPECT_GT(std::strlen(reinterpret_cast<const char*>(label + 9)), 0u);
    }
  }
  EXPECT_EQ(samples, 4);
  EXPECT_EQ(free_slots, 12);
}

TEST(DefaultRecord, DirectoryStartsWithVideotexThenBoards) {
  const ConfigBlock b = default_config();
  for (int i = 0; i < 16; ++i) {
    const size_t e = 1176 + 50 * i;
    const bool videotex = i < 3;
    EXPECT_EQ(word_at(b, e + 43), videotex ? 1200u : 2400u) << i;
    EXPECT_EQ(bytes_of(b)[e + 45], videotex ? 2 : 0) << i;
    EXPECT_EQ(bytes_of(b)[e + 46], videotex ? 7 : 8) << i;
    EXPECT_EQ(bytes_of(b)[e + 47], 1) << i;
    EXPECT_EQ(bytes_of(b)[e + 48], videotex ? 1 : 0) << i;
    EXPECT_EQ(bytes_of(b)[e + 49], videotex ? 2 : 1) << i;
    // Name and number fit their slots; a number is host[:port] for the
    // built-in modem, so it holds no blank.
    EXPECT_LT(text_at(b, e).size(), 16u);
    const std::string number = text_at(b, e + 16);
    EXPECT_LT(number.size(), 16u);
    EXPECT_EQ(number.find(' '), std::string::npos) << number;
  }
  for (int k = 0; k < 10; ++k) EXPECT_LE(text_at(b, 566 + 61 * k).size(), 60u) << "macro " << k;
}
