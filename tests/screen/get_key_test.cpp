// BIOS keys turned into KeyCodes, and the shift switches kept for
// character keys.
#include <gtest/gtest.h>

#include "key_script.h"
#include "pc/bios_data.h"

class GetKeyTest : public ::testing::Test {
 protected:
  zoka_test::SimHost host;
};

TEST_F(GetKeyTest, KeyCodesOfBiosKeys) {
  struct Case {
    uint8_t scan, character, shift_flags;
    KeyCode code;
  } cases[] = {
      {0x1E, 'a', 0, 'a'},
      {0x1C, 13, 0, 13},
      {0x01, 27, 0, 27},
      {0x0F, 9, 0, 9},
      {0x48, 0, 0, 1072},
      {0x2D, 0, pc::kShiftAlt, 1045},   // ALT-X
      {0x3B, 0, 0, 1059},               // F1
      {0x54, 0, pc::kShiftLeft, 1084},  // Shift-F1
      {0x83, 0, pc::kShiftAlt, 1131},   // ALT-=
      {0x84, 0, pc::kShiftCtrl, 1132},  // Ctrl-PgUp
      {0x39, ' ', 0, ' '},
      {0x39, ' ', pc::kShiftAlt, 2000},
      {0x39, ' ', pc::kShiftCtrl, 2001},
      {0x39, ' ', pc::kShiftAlt | pc::kShiftCtrl, 2000},
      {0x12, 0x82, 0, 0x82},  // é stays a positive code
      {0x00, 0xFF, 0, 0xFF},
  };
  for (const Case& c : cases) {
    pc::keyboard_event(c.scan, c.character, c.shift_flags);
    EXPECT_EQ(get_key(), c.code) << std::hex << int(c.scan) << " " << int(c.character);
    EXPECT_EQ(last_scan_code, c.scan);
  }
}

TEST_F(GetKeyTest, ShiftSwitchesFollowCharacterKeysOnly) {
  pc::bda_write8(pc::kBdaShiftFlags, pc::kShiftNumLock | pc::kShiftScrollLock);
  pc::keyboard_event(0x1E, 'A', pc::kShiftLeft | pc::kShiftCtrl);
  get_key();
  EXPECT_NE(left_shift_down, 0);
  EXPECT_NE(ctrl_down, 0);
  EXPECT_EQ(right_shift_down, 0);
  EXPECT_EQ(alt_down, 0);
  EXPECT_NE(num_lock_on, 0);
  EXPECT_NE(scroll_lock_on, 0);

  // A key without a character leaves the switches of the last character key.
  pc::keyboard_event(0x48, 0, pc::kShiftRight);
  EXPECT_EQ(get_key(), kKeyUp);
  EXPECT_NE(left_shift_down, 0);
  EXPECT_EQ(right_shift_down, 0);
}

TEST_F(GetKeyTest, KeyWaitingDoesNotConsume) {
  EXPECT_FALSE(key_waiting());
  pc::keyboard_event(0x1E, 'q', 0);
  pc::pump_now();
  EXPECT_TRUE(key_waiting());
  EXPECT_TRUE(key_waiting());
  EXPECT_EQ(get_key(), 'q');
  EXPECT_FALSE(key_waiting());
}

TEST_F(GetKeyTest, GetKeyBlocksUntilAKeyArrives) {
  host.at(5'000'000, [] { pc::keyboard_event(0x1F, 's', 0); });
  EXPECT_EQ(get_key(), 's');
  EXPECT_EQ(host.now_us(), 5'000'000u);
  EXPECT_LT(host.pump_count(), 10u);  // it slept, it did not spin
}

TEST_F(GetKeyTest, TypedAheadKeysKeepTheirOwnShiftState) {
  pc::keyboard_event(0x39, ' ', pc::kShiftCtrl);
  pc::keyboard_event(0x39, ' ', pc::kShiftAlt);
  pc::keyboard_event(0x39, ' ', 0);
  pc::keyboard_event(0x1E, 'a', pc::kShiftLeft);
  EXPECT_EQ(get_key(), kKeyCtrlSpace);
  EXPECT_EQ(get_key(), kKeyAltSpace);
  EXPECT_EQ(get_key(), ' ');
  EXPECT_EQ(get_key(), 'a');
  EXPECT_NE(left_shift_down, 0);
}
