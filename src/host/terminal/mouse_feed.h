// The host terminal's mouse reports into the emulated mouse driver.
#pragma once
#include <cstdint>

#include "host/terminal/key_decoder.h"

namespace host {

class TerminalFrontend;

// The buttons down after `report`, from those down before it (reports
// tell one button at a time; an X10 release tells none).
uint8_t mouse_buttons_after(const MouseReport& report, uint8_t buttons_before);

// Tracks the buttons across reports and feeds the driver.
class MouseFeed {
 public:
  void operator()(const MouseReport& report);

 private:
  uint8_t buttons_ = 0;
};

// The driver answers as present; its reset switches the terminal's mouse
// reporting on (the terminal's restore switches it off again).
void attach_mouse(TerminalFrontend& frontend);

}  // namespace host
