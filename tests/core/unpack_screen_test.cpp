// The packed screen format: the LZSS decoder on hand-made streams, damaged
// and cut blocks, and round trips through the packer the build uses.
#include "core/unpack_screen.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/closing_screen.h"
#include "core/lzss_pack.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string unpack_text(const Bytes& packed, size_t room = 256) {
  std::string out(room, '\0');
  const size_t n =
      lzss_unpack(packed.data(), packed.size(), reinterpret_cast<uint8_t*>(out.data()), out.size());
  out.resize(n);
  return out;
}

Bytes block_of(uint16_t unpacked, uint16_t packed_length, const Bytes& packed) {
  Bytes block = {static_cast<uint8_t>(unpacked), static_cast<uint8_t>(unpacked >> 8),
                 static_cast<uint8_t>(packed_length), static_cast<uint8_t>(packed_length >> 8)};
  block.insert(block.end(), packed.begin(), packed.end());
  return block;
}

TEST(LzssUnpack, AFirstFlagByteOfFFhStartsWithEightLiterals) {
  EXPECT_EQ(unpack_text({0xFF, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}), "ABCDEFGH");
  // The ninth item needs a new flag byte: 0x01 makes it one more literal.
  EXPECT_EQ(unpack_text({0xFF, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0x01, 'I'}), "ABCDEFGHI");
}

TEST(LzssUnpack, ReferenceLengthIsTheLowNibblePlusThree) {
  // Three literals land at ring position 4078 (FEEh): i = EEh, and the high
  // nibble of j carries the Fh of the position. The copy overlaps what it
  // writes, so the three letters repeat.
  struct Case {
    uint8_t j;
    std::string expected;
  };
  const Case cases[] = {
      {0xF0,
       "ABC"
       "ABC"},
      {0xF1,
       "ABC"
       "ABCA"},
      {0xFF,
       "ABC"
       "ABCABCABCABCABCABC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.j);
    const std::string out = unpack_text({0x07, 'A', 'B', 'C', 0xEE, c.j});
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(out.size() - 3, (c.j & 0x0Fu) + 3u);
  }
}

TEST(LzssUnpack, TheRingStartsAsSpaces) {
  // Position 0, 4 + 3 bytes: from the spaces the ring is filled with.
  EXPECT_EQ(unpack_text({0x00, 0x00, 0x04}), "       ");
}

TEST(LzssUnpack, CutStreamsStopCleanly) {
  struct Case {
    const char* what;
    Bytes packed;
    std::string expected;
  };
  const Case cases[] = {
      {"nothing", {}, ""},
      {"only a flag byte", {0xFF}, ""},
      {"flag promises more literals", {0xFF, 'A', 'B'}, "AB"},
      {"reference without its second byte", {0x01, 'A', 0xEE}, "A"},
      {"reference without any byte", {0x00}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(unpack_text(c.packed), c.expected);
  }
}

TEST(LzssUnpack, NeverWritesPastTheRoom) {
  // 18 bytes asked for, 5 of room: ASan would see a write past them.
  Bytes packed = {0x00, 0x00, 0x0F};
  auto out = std::make_unique<uint8_t[]>(5);
  EXPECT_EQ(lzss_unpack(packed.data(), packed.size(), out.get(), 5), 5u);
}

TEST(UnpackScreen, TheHeaderDecidesWhetherThereIsAPicture) {
  const Bytes eight_literals = {0xFF, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
  EXPECT_EQ(unpack_screen(nullptr, 0).bytes, nullptr);
  EXPECT_EQ(unpack_screen(block_of(8, 9, eight_literals).data(), 3).bytes, nullptr)
      << "a header cut short";
  EXPECT_EQ(unpack_screen(block_of(0, 9, eight_literals).data(), 13).bytes, nullptr)
      << "unpacked length 0";

  const Bytes whole = block_of(8, 9, eight_literals);
  const UnpackedScreen screen = unpack_screen(whole.data(), whole.size());
  ASSERT_NE(screen.bytes, nullptr);
  EXPECT_EQ(std::string(screen.bytes.get(), screen.bytes.get() + 8), "ABCDEFGH");
}

TEST(UnpackScreen, ShortDataLeavesTheRestAsAllocatedAndLongDataIsBounded) {
  const Bytes literals = {0xFF, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
  // Says 12 bytes, brings 8.
  Bytes block = block_of(12, 9, literals);
  UnpackedScreen screen = unpack_screen(block.data(), block.size());
  ASSERT_NE(screen.bytes, nullptr);
  EXPECT_EQ(screen.length, 12u);
  EXPECT_EQ(std::string(screen.bytes.get(), screen.bytes.get() + 12),
            std::string("ABCDEFGH\0\0\0\0", 12));

  // Says 4 bytes, brings 8: the picture holds 4.
  block = block_of(4, 9, literals);
  screen = unpack_screen(block.data(), block.size());
  ASSERT_NE(screen.bytes, nullptr);
  EXPECT_EQ(std::string(screen.bytes.get(), screen.bytes.get() + 4), "ABCD");

  // A packed length beyond the block is cut to the block.
  block = block_of(8, 60000, literals);
  screen = unpack_screen(block.data(), block.size());
  ASSERT_NE(screen.bytes, nullptr);
  EXPECT_EQ(std::string(screen.bytes.get(), screen.bytes.get() + 8), "ABCDEFGH");
}

Bytes random_bytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<uint8_t>(random());
  return out;
}

Bytes text_bytes(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

TEST(LzssPack, RoundTripsThroughTheDecoder) {
  std::string repeated;
  for (int i = 0; i < 300; ++i) repeated += "Bonjour, serveur " + std::to_string(i % 7) + "\r\n";
  struct Case {
    const char* what;
    Bytes data;
  };
  const Case cases[] = {
      {"one byte", {0x41}},
      {"two bytes", {0x41, 0x42}},
      {"spaces, as the ring starts", Bytes(100, ' ')},
      {"zeros, which the ring never held", Bytes(100, 0)},
      {"noise", random_bytes(5000, 1)},
      {"text longer than the ring", text_bytes(repeated)},
      {"the closing screen", closing_screen_image()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes packed = lzss_pack(c.data.data(), c.data.size());
    Bytes out(c.data.size() + 32, 0xEE);
    const size_t n = lzss_unpack(packed.data(), packed.size(), out.data(), out.size());
    out.resize(n);
    EXPECT_EQ(out, c.data);
  }
}

TEST(LzssPack, DoesNotReferToRingPositionsTheDecoderNeverFilled) {
  // Ring positions 4078-4095 start unknown: the first zero must go as a
  // literal (flag bit 0 set, then the byte), not as a copy from there.
  const Bytes zeros(40, 0);
  const Bytes packed = lzss_pack(zeros.data(), zeros.size());
  ASSERT_GE(packed.size(), 2u);
  EXPECT_EQ(packed[0] & 1, 1);
  EXPECT_EQ(packed[1], 0);
}

TEST(LzssPack, RepetitiveDataShrinks) {
  const Bytes image = closing_screen_image();
  const Bytes packed = lzss_pack(image.data(), image.size());
  EXPECT_LT(packed.size(), image.size() / 3);
}

TEST(ClosingScreenBlock, IsTheDeliveredPicturePacked) {
  const Bytes block = closing_screen_block();
  ASSERT_GE(block.size(), kScreenBlockHeaderBytes);
  EXPECT_EQ(block[0] | (block[1] << 8), 3680);
  EXPECT_EQ(static_cast<size_t>(block[2] | (block[3] << 8)), block.size() - 4);
  const UnpackedScreen screen = unpack_screen(block.data(), block.size());
  ASSERT_NE(screen.bytes, nullptr);
  EXPECT_EQ(Bytes(screen.bytes.get(), screen.bytes.get() + screen.length), closing_screen_image());
}

TEST(ClosingScreenBlock, EveryCutOfThePackedDataGivesAPrefixOfThePicture) {
  const Bytes image = closing_screen_image();
  const Bytes packed = lzss_pack(image.data(), image.size());
  Bytes out(image.size());
  size_t previous = 0;
  for (size_t cut = 0; cut <= packed.size(); ++cut) {
    const size_t n = lzss_unpack(packed.data(), cut, out.data(), out.size());
    ASSERT_GE(n, previous) << "cut at " << cut;
    ASSERT_TRUE(std::equal(out.begin(), out.begin() + n, image.begin())) << "cut at " << cut;
    previous = n;
  }
  EXPECT_EQ(previous, image.size());
}

}  // namespace
