#include "core/hooks.h"

#include "base/session.h"
#include "pc/bios_data.h"
#include "pc/cp437.h"
#include "pc/cpu.h"
#include "pc/io_bus.h"
#include "pc/keyboard.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"

namespace {

constexpr uint8_t kScanKeyC = 0x2E;
constexpr uint8_t kScanKeyP = 0x19;
constexpr uint16_t kPortKeyboardData = 0x60;
constexpr uint16_t kPortSystemControl = 0x61;
constexpr uint16_t kPortPicCommand = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kKeyboardAcknowledge = 0x80;

pc::InterruptHandler saved_print_screen = nullptr;
pc::InterruptHandler saved_keyboard = nullptr;
pc::InterruptHandler saved_ctrl_break = nullptr;
bool hooks_installed = false;

}  // namespace

void critical_error_handler() {
  const char* rule = "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░"_cp437;
  put_text_at(1, 1, rule, kAttrHighlight);
  put_text_at(1, 2, "░░  Erreur Hard (int 0x24) ░░"_cp437, kAttrHighlight);
  put_text_at(1, 3, "░░   Fonction abandonnée.  ░░"_cp437, kAttrHighlight);
  put_text_at(1, 4, rule, kAttrHighlight);
  alarm_beep(1);
  // The DOS layer fails the call that hit the error, as the answer "fail".
}

void ctrl_break_handler() {}

void print_screen_handler() {
  if (!session_state.print_screen_requested) session_state.print_screen_requested = 1;
}

void keyboard_hook() {
  const uint8_t scan = pc::inb(kPortKeyboardData);
  const bool ctrl_held = (pc::bda_read8(pc::kBdaShiftFlags) & pc::kShiftCtrl) != 0;
  if (ctrl_held && (scan == kScanKeyC || scan == kScanKeyP)) {
    // Taken here, the keystroke never reaches the BIOS buffer, so DOS never
    // sees a Ctrl-C or Ctrl-P; the server gets it instead.
    const uint8_t control = pc::inb(kPortSystemControl);
    pc::outb(kPortSystemControl, control | kKeyboardAcknowledge);
    pc::outb(kPortSystemControl, control);
    pc::outb(kPortPicCommand, kEndOfInterrupt);
    // A line port that is not open has no queue to take the byte.
    if (port_is_open(line_settings.port))
      port_put(line_settings.port, scan == kScanKeyC ? 0x03 : 0x10);
    return;
  }
  if (saved_keyboard) pc::call_interrupt(saved_keyboard);
}

void install_interrupt_hooks() {
  if (hooks_installed) return;
  pc::set_vector(kVectorCriticalError, critical_error_handler);
  saved_ctrl_break = pc::get_vector(kVectorCtrlBreak);
  pc::set_vector(kVectorCtrlBreak, ctrl_break_handler);
  saved_print_screen = pc::get_vector(kVectorPrintScreen);
  pc::set_vector(kVectorPrintScreen, print_screen_handler);
  saved_keyboard = pc::get_vector(kVectorKeyboard);
  pc::set_vector(kVectorKeyboard, keyboard_hook);
  hooks_installed = true;
}

void restore_interrupt_hooks() {
  if (!hooks_installed) return;
  pc::set_vector(kVectorPrintScreen, saved_print_screen);
  pc::set_vector(kVectorCtrlBreak, saved_ctrl_break);
  pc::set_vector(kVectorKeyboard, saved_keyboard);
  hooks_installed = false;
}

void suspend_print_screen_hook() {
  if (hooks_installed) pc::set_vector(kVectorPrintScreen, saved_print_screen);
}

void resume_print_screen_hook() {
  if (hooks_installed) pc::set_vector(kVectorPrintScreen, print_screen_handler);
}
