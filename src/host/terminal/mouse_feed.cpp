#include "host/terminal/mouse_feed.h"

#include "host/terminal/terminal_frontend.h"
#include "pc/mouse_driver.h"

namespace host {
namespace {

constexpr uint8_t kWheel = 64;
constexpr uint8_t kX10Release = 3;

TerminalFrontend* g_frontend = nullptr;

uint8_t driver_button(uint8_t button) {
  switch (button) {
    case 0:
      return pc::kMouseButtonLeft;
    case 1:
      return pc::kMouseButtonMiddle;
    case 2:
      return pc::kMouseButtonRight;
    default:
      return 0;
  }
}

}  // namespace

uint8_t mouse_buttons_after(const MouseReport& report, uint8_t buttons_before) {
  if (report.button & kWheel) return buttons_before;
  if (report.button == kX10Release) return 0;
  const uint8_t bit = driver_button(report.button);
  if (report.motion) return buttons_before | bit;
  return report.pressed ? (buttons_before | bit) : (buttons_before & ~bit);
}

void MouseFeed::operator()(const MouseReport& report) {
  if ((report.button & kWheel) && !report.motion) return;
  buttons_ = mouse_buttons_after(report, buttons_);
  pc::mouse_report(report.col, report.row, buttons_);
}

void attach_mouse(TerminalFrontend& frontend) {
  g_frontend = &frontend;
  frontend.set_mouse_sink(MouseFeed{});
  pc::set_mouse_reporting_hook([](bool on) {
    if (g_frontend != nullptr) g_frontend->set_mouse_reporting(on);
  });
  pc::mouse_driver_attach(true);
}

}  // namespace host
