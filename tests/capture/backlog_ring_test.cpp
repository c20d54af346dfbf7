// The back-log ring: what it holds after stores, wrap-arounds and
// destructive backspaces.
#include <gtest/gtest.h>

#include <string>

#include "capture/backlog.h"

namespace {

// The held bytes, oldest first, walked the way the viewer walks them.
std::string held_bytes() {
  std::string bytes;
  for (uint16_t pos = backlog.oldest_pos; pos != backlog.write_pos; pos = backlog_next(pos))
    bytes += static_cast<char>(backlog.buffer[pos]);
  return bytes;
}

void store_text(const std::string& text) {
  for (char c : text) backlog_store(static_cast<uint8_t>(c));
}

// The byte stored as number i of a long run: a repeating alphabet.
char nth_byte(size_t i) {
  return static_cast<char>('a' + i % 26);
}

class BacklogRingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(backlog_init()); }
};

TEST_F(BacklogRingTest, StartsEmptyAndKeepsBytesInOrder) {
  EXPECT_EQ(backlog.fill, 0);
  EXPECT_EQ(held_bytes(), "");
  store_text("Bonjour\r\n");
  EXPECT_EQ(backlog.fill, 9);
  EXPECT_EQ(held_bytes(), "Bonjour\r\n");
}

TEST_F(BacklogRingTest, OneByteMoreThanTheCapacityDropsTheFirst) {
  const size_t total = kBacklogCapacity + 1;
  for (size_t i = 0; i < total; ++i) backlog_store(static_cast<uint8_t>(nth_byte(i)));

  const std::string held = held_bytes();
  ASSERT_EQ(held.size(), kBacklogCapacity);
  EXPECT_EQ(backlog.fill, kBacklogCapacity);
  EXPECT_EQ(held.front(), nth_byte(1));
  EXPECT_EQ(held.back(), nth_byte(total - 1));
}

TEST_F(BacklogRingTest, KeepsTheNewestAcrossManyWraps) {
  const size_t total = 3 * kBacklogCapacity + 123;
  for (size_t i = 0; i < total; ++i) backlog_store(static_cast<uint8_t>(nth_byte(i)));
  const std::string held = held_bytes();
  ASSERT_EQ(held.size(), kBacklogCapacity);
  for (size_t k = 0; k < held.size(); ++k)
    ASSERT_EQ(held[k], nth_byte(total - kBacklogCapacity + k)) << k;
}

// Runs of every length that matters (short, across the ring's end, longer
// than the ring) leave the ring as byte stores would.
TEST_F(BacklogRingTest, RunStoresEqualByteStores) {
  for (size_t before : {size_t{0}, size_t{kBacklogCapacity - 5}, size_t{2 * kBacklogCapacity}}) {
    for (size_t run : {size_t{1}, size_t{80}, size_t{kBacklogCapacity + 7}}) {
      SCOPED_TRACE(testing::Message() << before << " then " << run);
      std::string bytes;
      for (size_t i = 0; i < before + run; ++i) bytes += nth_byte(i * 7 + i / 26);
      ASSERT_TRUE(backlog_init());
      store_text(bytes);
      const std::string expected = held_bytes();
      const Backlog by_bytes = backlog;
      ASSERT_TRUE(backlog_init());
      store_text(bytes.substr(0, before));
      backlog_store_run(reinterpret_cast<const uint8_t*>(bytes.data()) + before, run);
      EXPECT_EQ(held_bytes(), expected);
      EXPECT_EQ(backlog.fill, by_bytes.fill);
      EXPECT_EQ(backlog.write_pos, by_bytes.write_pos);
      EXPECT_EQ(backlog.oldest_pos, by_bytes.oldest_pos);
    }
  }
}

TEST_F(BacklogRingTest, UnstoreTakesBackTheNewestByte) {
  store_text("Bonjoun");
  backlog_unstore();
  store_text("r");
  EXPECT_EQ(held_bytes(), "Bonjour");
  EXPECT_EQ(backlog.fill, 7);
}

TEST_F(BacklogRingTest, UnstoreAtTheRingStartWrapsBack) {
  // Bring the write position to index 0, then take a byte back across it.
  for (size_t i = 0; i <= kBacklogCapacity; ++i) backlog_store('x');
  ASSERT_EQ(backlog.write_pos, 0);
  backlog_unstore();
  EXPECT_EQ(backlog.write_pos, kBacklogCapacity);
  store_text("y");
  EXPECT_EQ(held_bytes().back(), 'y');
}

TEST_F(BacklogRingTest, UnstoreOnAnEmptyRingChangesNothing) {
  backlog_unstore();
  backlog_unstore();
  EXPECT_EQ(backlog.fill, 0);
  EXPECT_EQ(backlog.write_pos, 0);
  EXPECT_EQ(backlog.oldest_pos, 0);
  store_text("ok");
  EXPECT_EQ(held_bytes(), "ok");
}

// Backspaces on a full ring must not shrink it for good: once refilled it
// holds a whole capacity again and no byte was dropped early.
TEST_F(BacklogRingTest, BackspacesOnAFullRingKeepItsCapacity) {
  for (size_t i = 0; i < kBacklogCapacity; ++i) backlog_store(static_cast<uint8_t>(nth_byte(i)));
  for (int i = 0; i < 5; ++i) backlog_unstore();
  EXPECT_EQ(backlog.fill, kBacklogCapacity - 5);
  EXPECT_EQ(held_bytes().size(), kBacklogCapacity - 5u);
  store_text("VWXYZ");
  const std::string held = held_bytes();
  ASSERT_EQ(held.size(), kBacklogCapacity);
  EXPECT_EQ(held.front(), nth_byte(0));
  EXPECT_EQ(held.substr(held.size() - 5), "VWXYZ");
}

TEST(BacklogWithoutRing, StoresAreDroppedSafely) {
  // Before start-up has allocated the ring, nothing is written anywhere.
  const Backlog allocated = backlog;
  backlog = Backlog{};
  backlog_store('a');
  backlog_unstore();
  EXPECT_EQ(backlog.fill, 0);
  EXPECT_EQ(backlog.write_pos, 0);
  backlog = allocated;
}

}  // namespace
