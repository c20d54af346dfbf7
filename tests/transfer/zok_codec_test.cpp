// ZOK packet lines and the run-length coding: both encodings round trip,
// the checks catch a changed character, and a line never passes the limit.
#include "transfer/zok/zok_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "transfer/rle.h"

namespace {

std::vector<uint8_t> random_bytes(size_t size, unsigned seed) {
  std::vector<uint8_t> bytes(size + 4, 0);
  std::mt19937 random(seed);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(random());
  return bytes;
}

TEST(ZokCodec, BothEncodingsRoundTripInPrintableCharacters) {
  for (int level : {0, 1, 3}) {
    for (int count : {1, 2, 3, 4, 5, 3072, zok_max_data(level)}) {
      ZokCodec codec{level >= 1, false, level};
      const std::vector<uint8_t> data = random_bytes(count, count + level);
      std::vector<char> line(kZokLineLimit + 8);
      const int length = zok_encode_line(codec, data.data(), count, line.data());
      ASSERT_LE(length, kZokLineLimit) << level << " " << count;
      for (int i = 0; i < length; ++i) {
        ASSERT_GE(static_cast<uint8_t>(line[i]), 0x20) << "position " << i;
        ASSERT_LT(static_cast<uint8_t>(line[i]), 0x80) << "position " << i;
      }
      std::vector<uint8_t> back(kZokDataRoom + 8);
      ASSERT_EQ(zok_decode_line(codec, line.data(), length, back.data()), count);
      EXPECT_EQ(std::memcmp(back.data(), data.data(), count), 0) << level << " " << count;
    }
  }
}

TEST(ZokCodec, WireFormOfSmallLines) {
  // 3-in-4: "ABC" is 0x41 0x42 0x43; sum check of the characters.
  const uint8_t abc[] = {'A', 'B', 'C', 0, 0, 0};
  char line[64] = {};
  ZokCodec sum{false, false, 0};
  ASSERT_EQ(zok_encode_line(sum, abc, 3, line), 12);
  EXPECT_EQ(std::string(line, 8), "000304)#");
  unsigned check = 0;
  for (int i = 0; i < 8; ++i) check += static_cast<uint8_t>(line[i]);
  char hex[5];
  std::snprintf(hex, sizeof hex, "%04X", check);
  EXPECT_EQ(std::string(line + 8, 4), hex);

  // 4-in-5: the fourth byte's low 7 bits as base-3 digits in bits 5-6
  // (0 is five blanks' worth, 1 puts "@" in the last, 2 a grave accent).
  ZokCodec crc{true, false, 3};
  const uint8_t zeros[] = {0, 0, 0, 0, 0, 0, 0, 0};
  zok_encode_line(crc, zeros, 4, line);
  EXPECT_EQ(std::string(line + 4, 5), "     ");
  const uint8_t one[] = {0, 0, 0, 1, 0, 0, 0, 0};
  zok_encode_line(crc, one, 4, line);
  EXPECT_EQ(std::string(line + 4, 5), "    @");
  const uint8_t two[] = {0, 0, 0, 2, 0, 0, 0, 0};
  zok_encode_line(crc, two, 4, line);
  EXPECT_EQ(std::string(line + 4, 5), "    `");
}

TEST(ZokCodec, BadLinesAreRefused) {
  ZokCodec codec{true, false, 3};
  const std::vector<uint8_t> data = random_bytes(100, 7);
  char line[kZokLineLimit + 8] = {};
  const int length = zok_encode_line(codec, data.data(), 100, line);
  std::vector<uint8_t> out(kZokDataRoom + 8);
  for (int i = 0; i < length; ++i) {
    std::string changed(line, length);
    changed[i] ^= 0x01;
    EXPECT_EQ(zok_decode_line(codec, changed.data(), length, out.data()), 0) << "position " << i;
  }
  // A zero length, a length the line does not carry, a short line.
  const uint8_t none[8] = {};
  const int empty = zok_encode_line(codec, none, 0, line);
  EXPECT_EQ(zok_decode_line(codec, line, empty, out.data()), 0);
  std::string longer(line, length);
  longer.replace(0, 4, "0900");
  char check[5];
  std::snprintf(check, sizeof check, "%04X", zok_check(true, longer.data(), length - 4));
  longer.replace(length - 4, 4, check);
  EXPECT_EQ(zok_decode_line(codec, longer.data(), length, out.data()), 0);
  EXPECT_EQ(zok_decode_line(codec, "0001", 4, out.data()), 0);
}

TEST(Rle, RunsMarkersAndLimits) {
  struct Case {
    std::vector<uint8_t> in;
    std::vector<uint8_t> out;
  } cases[] = {
      {{1, 2, 3}, {1, 2, 3}},
      {{7, 7}, {0xBB, 2, 0, 7}},
      {{0xBB}, {0xBB, 1, 0, 0xBB}},
      {{5, 9, 9, 9, 9}, {5, 0xBB, 4, 0, 9}},
  };
  for (const Case& c : cases) {
    uint8_t out[kRleLimit + 8];
    const int n = rle_compress(static_cast<int>(c.in.size()), c.in.data(), out);
    ASSERT_EQ(n, static_cast<int>(c.out.size()));
    EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.out);
    uint8_t back[64];
    ASSERT_EQ(rle_expand(n, out, back, sizeof back), static_cast<int>(c.in.size()));
    EXPECT_EQ(std::vector<uint8_t>(back, back + c.in.size()), c.in);
  }
  // Lone markers take 4 bytes each: 3072 of them with bytes between grow
  // two and a half times, 4000 pass 9216 and the compressor gives up.
  std::vector<uint8_t> markers(4000);
  for (size_t i = 0; i < markers.size(); i += 2) markers[i] = 0xBB;
  uint8_t out[kRleLimit + 8];
  EXPECT_EQ(rle_compress(3072, markers.data(), out), 7680);
  EXPECT_EQ(rle_compress(4000, markers.data(), out), -1);
  // A run longer than the room, or a cut group, is refused.
  const uint8_t big[] = {0xBB, 0xFF, 0xFF, 'x'};
  uint8_t room[100];
  EXPECT_EQ(rle_expand(4, big, room, sizeof room), -1);
  EXPECT_EQ(rle_expand(3, big, room, sizeof room), -1);
  // Runs beyond a 16-bit count are split.
  std::vector<uint8_t> zeros(70000);
  std::vector<uint8_t> packed(kRleLimit + 8);
  EXPECT_EQ(rle_compress(70000, zeros.data(), packed.data()), 8);
}

}  // namespace
