// The interrupt hooks of start-up, called as the machine calls them.
#include "core/hooks.h"

#include <gtest/gtest.h>

#include <string>

#include "base/session.h"
#include "pc/bios_data.h"
#include "pc/cp437.h"
#include "pc/cpu.h"
#include "pc/io_bus.h"
#include "pc/keyboard.h"
#include "pc/video.h"
#include "screen/screen.h"
#include "support/sim_host.h"

namespace {

int old_keyboard_calls = 0;
// Stands for the BIOS: it ends the interrupt at the PIC.
void old_keyboard_handler() {
  ++old_keyboard_calls;
  pc::outb(0x20, 0x20);
}
void old_print_screen() {}
void old_ctrl_break() {}

class Hooks : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::bios_set_video_mode(3);
    detect_video();
    clear_screen(0x07);
    pc::set_vector(kVectorKeyboard, old_keyboard_handler);
    pc::set_vector(kVectorPrintScreen, old_print_screen);
    pc::set_vector(kVectorCtrlBreak, old_ctrl_break);
    old_keyboard_calls = 0;
    session_state.print_screen_requested = 0;
    install_interrupt_hooks();
    pc::enable_interrupts();
  }
  void TearDown() override { restore_interrupt_hooks(); }

  std::string row_text(uint8_t row, uint8_t from, uint8_t count) {
    std::string out;
    for (uint8_t col = from; col < from + count; ++col)
      out += static_cast<char>(read_char_at(col, row));
    return out;
  }

  zoka_test::SimHost host_;
};

TEST_F(Hooks, CriticalErrorDrawsItsFourLinesHighlighted) {
  pc::call_interrupt(pc::get_vector(kVectorCriticalError));
  const std::string rule(29, static_cast<char>(0xB0));
  EXPECT_EQ(row_text(1, 1, 29), rule);
  EXPECT_EQ(row_text(2, 1, 29), std::string("░░  Erreur Hard (int 0x24) ░░"_cp437));
  EXPECT_EQ(row_text(3, 1, 29), std::string("░░   Fonction abandonnée.  ░░"_cp437));
  EXPECT_EQ(row_text(4, 1, 29), rule);
  EXPECT_EQ(read_char_at(30, 2), ' ');
  EXPECT_EQ(read_char_at(0, 2), ' ');
  for (uint8_t row = 1; row <= 4; ++row) EXPECT_EQ(read_attr_at(1, row), 0x70);
}

TEST_F(Hooks, PrintScreenOnlySetsTheRequest) {
  pc::call_interrupt(pc::get_vector(kVectorPrintScreen));
  EXPECT_EQ(session_state.print_screen_requested, 1);
  pc::call_interrupt(pc::get_vector(kVectorPrintScreen));
  EXPECT_EQ(session_state.print_screen_requested, 1);
}

TEST_F(Hooks, OtherKeysChainToTheOldHandler) {
  pc::keyboard_event(0x1E, 'a', 0);
  pc::keyboard_event(0x2E, 'c', 0);  // C without Ctrl
  pc::deliver_key_events();
  EXPECT_EQ(old_keyboard_calls, 2);
}

TEST_F(Hooks, CtrlCAndCtrlPNeverReachTheBios) {
  // No line port is open: the bytes have nowhere to go, the keys are still
  // taken away from DOS.
  pc::keyboard_event(0x2E, 0x03, pc::kShiftCtrl);
  pc::keyboard_event(0x19, 0x10, pc::kShiftCtrl);
  pc::deliver_key_events();
  EXPECT_EQ(old_keyboard_calls, 0);
}

TEST_F(Hooks, RestoreGivesBackTheVectorsFound) {
  pc::set_vector(kVectorCriticalError, nullptr);
  restore_interrupt_hooks();
  EXPECT_EQ(pc::get_vector(kVectorKeyboard), old_keyboard_handler);
  EXPECT_EQ(pc::get_vector(kVectorPrintScreen), old_print_screen);
  EXPECT_EQ(pc::get_vector(kVectorCtrlBreak), old_ctrl_break);
}

TEST_F(Hooks, PrintScreenIsSuspendedAroundAChildProgram) {
  suspend_print_screen_hook();
  EXPECT_EQ(pc::get_vector(kVectorPrintScreen), old_print_screen);
  resume_print_screen_hook();
  EXPECT_EQ(pc::get_vector(kVectorPrintScreen), print_screen_handler);
}

}  // namespace
