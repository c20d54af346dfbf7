// The CompanionBlock's bytes: every "in" field at its offset, the far
// addresses naming the texts in the shared mapping, the free part zero;
// the "out" fields read back.
#include "serial/companion_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Joins two bytes, low byte first. Reading bytewise lets words sit at odd offsets such as 25 or
// 167 and does not depend on the host's byte order.
uint16_t at16(const std::vector<uint8_t>& m, size_t offset) {
  return static_cast<uint16_t>(m[offset] | m[offset + 1] << 8);
}

TEST(CompanionBlock, FieldsAtTheirOffsetsAndFarAddressesIntoTheMapping) {
  CompanionSession s{};
  s.colour = 1;
  s.sound_effects = 1;
  s.ansi_music = 1;
  s.extended_rows = 1;
  s.monochrome = 0;
  s.mouse = 1;
  s.port = 3;
  s.parity = 2;
  s.data_bits = 7;
  s.stop_bits = 1;
  s.v23 = 1;
  s.speed = 1200;
  s.dial_prefix = "ATDT";
  s.v23_string = "ATS34=8^M";
  s.normal_mode_string = "ATB0^M";
  s.right_col = 79;
  s.last_row = 24;
  s.status_hidden = 1;
  s.port_base = 0x3E8;
  s.port_irq = 4;
  s.emulation = 2;
  s.kept_value = 0x12345678;
  s.connect_wait = 50;
  s.redial_pause = 10;
  // The 0xEE filling makes a byte that was never written differ from an expected 0, which the zero
  // checks below rely on.
  std::vector<uint8_t> m(kCompanionMappingSize, 0xEE);
  const uint8_t video[4] = {'A', 0x07, 'B', 0x70};
  fill_companion_mapping(m.data(), s, "ANSWER", "ZOKA-ID", "secret", video, sizeof video);

  EXPECT_STREQ(reinterpret_cast<const char*>(&m[0]), "1.31");
  const struct {
    size_t offset;
    uint8_t value;
  } bytes[] = {{14, 1},  {15, 1},  {16, 1},  {17, 1},  {18, 0},   {19, 1},   {20, 3},
               {21, 2},  {22, 7},  {23, 1},  {24, 1},  {150, 79}, {151, 24}, {152, 0},
               {153, 0}, {154, 1}, {169, 4}, {170, 2}, {175, 50}, {176, 10}};
  for (const auto& b : bytes) EXPECT_EQ(m[b.offset], b.value) << "offset " << b.offset;
  EXPECT_EQ(at16(m, 25), 1200);
  EXPECT_EQ(at16(m, 167), 0x3E8);
  // The 32-bit value lies low word first: 0x12345678 gives 0x5678 at 171 and 0x1234 at 173.
  EXPECT_EQ(at16(m, 171), 0x5678);
  EXPECT_EQ(at16(m, 173), 0x1234);
  EXPECT_STREQ(reinterpret_cast<const char*>(&m[27]), "ATDT");
  // "^M" is stored as its two characters, not turned into a carriage return.
  EXPECT_STREQ(reinterpret_cast<const char*>(&m[68]), "ATS34=8^M");
  EXPECT_STREQ(reinterpret_cast<const char*>(&m[109]), "ATB0^M");

  // Far addresses: offset then segment 0, into the same mapping.
  const struct {
    size_t field;
    const char* text;
  } texts[] = {{155, "ANSWER"}, {159, "ZOKA-ID"}, {163, "secret"}, {177, ""}};
  // With segment 0, the offset word is directly an index into the mapping.
  for (const auto& t : texts) {
    EXPECT_EQ(at16(m, t.field + 2), 0) << t.field;
    EXPECT_STREQ(reinterpret_cast<const char*>(&m[at16(m, t.field)]), t.text) << t.field;
  }
  EXPECT_EQ(m[at16(m, 10)], 'A');
  EXPECT_EQ(m[at16(m, 10) + 3], 0x70);
  // The last far address starts at 177 and takes four bytes, so the free part begins at 181.
  for (size_t i = 181; i < kCompanionBlockSize; ++i) ASSERT_EQ(m[i], 0) << i;

  // What the module may change comes back.
  m[25] = 0x60;
  m[26] = 0x09;  // 2400
  m[170] = 1;
  m[154] = 0;
  m[171] = 9;
  // Clears the upper three bytes of the kept value; otherwise the 9 at 171 would read back as
  // 0x12345609.
  std::memset(&m[172], 0, 3);
  // The copy starts with speed 1200, emulation 2 and a hidden status line, so the new values below
  // can only come from the block.
  CompanionSession back = s;
  read_companion_block(m.data(), back);
  EXPECT_EQ(back.speed, 2400);
  EXPECT_EQ(back.emulation, 1);
  EXPECT_EQ(back.status_hidden, 0);
  EXPECT_EQ(back.kept_value, 9u);
}

}  // namespace
