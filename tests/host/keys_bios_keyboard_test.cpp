// Key events through IRQ 1 of the 8259, the BIOS buffer and int 16h, with
// the shift flags a program reads at 0040:0017.
#include <gtest/gtest.h>

#include <vector>

#include "pc/bios_data.h"
#include "pc/cpu.h"
#include "pc/io_bus.h"
#include "pc/keyboard.h"
#include "pc/pic.h"
#include "support/sim_host.h"

namespace {

constexpr uint8_t kScanA = 0x1E, kScanC = 0x2E, kScanX = 0x2D;

std::vector<uint8_t> g_hook_scans;
std::vector<uint8_t> g_hook_flags;
std::vector<uint8_t> g_hook_in_service;
pc::InterruptHandler g_previous = nullptr;

// A hook as a program installs it: sees port 60h and the shift flags, takes
// Ctrl-C for itself (ending the interrupt) and chains the rest.
void program_hook() {
  const uint8_t scan = pc::inb(0x60);
  g_hook_scans.push_back(scan);
  g_hook_flags.push_back(pc::bda_read8(pc::kBdaShiftFlags));
  g_hook_in_service.push_back(pc::pic_in_service());
  if (scan == kScanC && (pc::bda_read8(pc::kBdaShiftFlags) & pc::kShiftCtrl)) {
    pc::outb(0x20, 0x20);
    return;
  }
  pc::call_interrupt(g_previous);
}

// Keeps every key and forgets the EOI.
void hook_without_eoi() {
  g_hook_scans.push_back(pc::inb(0x60));
}

class BiosKeyboard : public ::testing::Test {
 protected:
  void TearDown() override {
    while (pc::bios_key_available()) pc::bios_read_key();
    if (g_previous != nullptr) pc::set_vector(0x09, g_previous);
    g_previous = nullptr;
    pc::enable_interrupts();
  }
  zoka_test::SimHost host_;
};

TEST_F(BiosKeyboard, KeyReachesTheBufferWithItsShiftFlags) {
  pc::bda_write8(pc::kBdaShiftFlags, pc::kShiftNumLock);
  ASSERT_TRUE(pc::keyboard_event(kScanX, 0, pc::kShiftAlt));
  pc::deliver_key_events();
  ASSERT_TRUE(pc::bios_key_available());
  EXPECT_EQ(pc::bios_shift_flags(), pc::kShiftAlt | pc::kShiftNumLock) << "lock bits kept";
  EXPECT_EQ(pc::bios_read_key(), kScanX << 8);
  EXPECT_FALSE(pc::bios_key_available());
}

TEST_F(BiosKeyboard, TheVectorStartsAtTheBiosAndAHookSeesKeysFirst) {
  EXPECT_EQ(pc::get_vector(0x09), pc::bios_keyboard_interrupt);
  g_previous = pc::get_vector(0x09);
  pc::set_vector(0x09, program_hook);
  g_hook_scans.clear();
  g_hook_flags.clear();
  pc::keyboard_event(kScanA, 'a', 0);
  pc::keyboard_event(kScanC, 0x03, pc::kShiftCtrl);
  pc::deliver_key_events();  // the Ctrl key waits until 'a' is read
  EXPECT_EQ(pc::bios_read_key(), kScanA << 8 | 'a');
  EXPECT_FALSE(pc::bios_key_available()) << "the hook kept Ctrl-C from the buffer";
  ASSERT_EQ(g_hook_scans.size(), 2u);
  EXPECT_EQ(g_hook_scans[1], kScanC);
  EXPECT_EQ(g_hook_flags[1] & pc::kShiftCtrl, pc::kShiftCtrl);
  EXPECT_EQ(g_hook_in_service[0], 0x02) << "the hook runs as IRQ 1 in service";
  EXPECT_EQ(pc::pic_in_service(), 0) << "both ends sent the EOI";
}

TEST_F(BiosKeyboard, AFullBufferHoldsKeysBackInsteadOfLosingThem) {
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(pc::keyboard_event(kScanA, 'a' + i % 26, 0));
  pc::deliver_key_events();
  EXPECT_EQ(pc::pending_key_events(), 40u - 15u) << "the BIOS buffer holds 15";
  std::vector<uint8_t> read;
  while (pc::bios_key_available()) read.push_back(pc::bios_read_key() & 0xFF);
  ASSERT_EQ(read.size(), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(read[i], 'a' + i % 26) << i;
}

TEST_F(BiosKeyboard, EachKeyIsReadWithItsOwnShiftFlags) {
  // A space, then CNTRL-SPACE typed ahead: read as the program reads them,
  // the key and then the flags, each must come with its own modifiers.
  pc::keyboard_event(0x39, ' ', 0);
  pc::keyboard_event(0x39, ' ', pc::kShiftCtrl);
  pc::deliver_key_events();
  EXPECT_EQ(pc::pending_key_events(), 1u) << "held while the space waits in the buffer";
  EXPECT_EQ(pc::bios_read_key(), 0x3920);
  EXPECT_EQ(pc::bios_shift_flags() & pc::kShiftCtrl, 0);
  EXPECT_TRUE(pc::bios_key_available());
  EXPECT_EQ(pc::bios_read_key(), 0x3920);
  EXPECT_EQ(pc::bios_shift_flags() & pc::kShiftCtrl, pc::kShiftCtrl);
}

TEST_F(BiosKeyboard, TheCpuFlagAndThe8259HoldTheKeyboard) {
  struct Case {
    const char* what;
    void (*hold)();
    void (*release)();
  } cases[] = {
      {"interrupts off", pc::disable_interrupts, pc::enable_interrupts},
      {"IRQ 1 masked", [] { pc::outb(0x21, pc::pic_mask() | 0x02); },
       [] { pc::outb(0x21, pc::pic_mask() & ~0x02); }},
      // A timer handler still running (no EOI yet): IRQ 0 in service.
      {"the timer in service",
       [] {
         pc::set_vector(0x08, [] {});
         pc::irq_request(0);
         pc::deliver_interrupts();
       },
       [] { pc::outb(0x20, 0x60); }},
  };
  for (const Case& c : cases) {
    c.hold();
    pc::keyboard_event(kScanA, 'a', 0);
    pc::deliver_key_events();
    EXPECT_EQ(pc::pending_key_events(), 1u) << c.what;
    c.release();
    pc::deliver_key_events();
    EXPECT_EQ(pc::pending_key_events(), 0u) << c.what;
    EXPECT_EQ(pc::bios_read_key(), kScanA << 8 | 'a') << c.what;
  }
  pc::set_vector(0x08, nullptr);
}

TEST_F(BiosKeyboard, AHandlerWithoutEoiBlocksTheKeyboardUntilItComes) {
  g_previous = pc::get_vector(0x09);
  pc::set_vector(0x09, hook_without_eoi);
  g_hook_scans.clear();
  pc::keyboard_event(kScanA, 'a', 0);
  pc::keyboard_event(kScanC, 'c', 0);
  pc::deliver_key_events();
  EXPECT_EQ(g_hook_scans.size(), 1u);
  EXPECT_EQ(pc::pic_in_service(), 0x02);
  pc::outb(0x20, 0x20);
  pc::deliver_key_events();
  ASSERT_EQ(g_hook_scans.size(), 2u);
  EXPECT_EQ(g_hook_scans[1], kScanC);
  pc::outb(0x20, 0x20);
}

TEST_F(BiosKeyboard, TheHostQueueIsBounded) {
  size_t taken = 0;
  while (pc::keyboard_event(kScanA, 'a', 0)) ++taken;
  EXPECT_EQ(taken, pc::kKeyEventQueueSize);
}

TEST_F(BiosKeyboard, ReadingWaitsForTheHostWithoutSpinning) {
  host_.at(250'000, [] { pc::keyboard_event(kScanA, 'a', 0); });
  const uint64_t pumps_before = host_.pump_count();
  EXPECT_EQ(pc::bios_read_key(), kScanA << 8 | 'a');
  EXPECT_EQ(host_.now_us(), 250'000u);
  EXPECT_LT(host_.pump_count() - pumps_before, 5u);
}

TEST_F(BiosKeyboard, KeyTestPumpsTheHostOnlyWhenTheBufferIsEmpty) {
  host_.on_pump([] { return pc::keyboard_event(kScanA, 'a', 0); });
  host_.advance_us(2000);  // past the busy-pump interval
  EXPECT_TRUE(pc::bios_key_available());
  host_.on_pump(nullptr);
  const uint64_t pumps = host_.pump_count();
  for (int i = 0; i < 1000; ++i) {
    host_.advance_us(2000);
    EXPECT_TRUE(pc::bios_key_available());
  }
  EXPECT_EQ(host_.pump_count(), pumps) << "a waiting key makes the test a memory read";
}

TEST_F(BiosKeyboard, AScribbledRingStartsAgainEmpty) {
  pc::bda_write16(0x1A, 0x0100);
  pc::bda_write16(0x1C, 0x0003);
  EXPECT_FALSE(pc::bios_key_available());
  pc::keyboard_event(kScanA, 'a', 0);
  pc::deliver_key_events();
  EXPECT_EQ(pc::bios_read_key(), kScanA << 8 | 'a');
}

}  // namespace
