// What the capture module needs of the modules above it, set by the
// program at start (tests set what they use).
#pragma once
#include <cstdint>

#include "base/session.h"

struct CaptureLinks {
  uint8_t videotex_left = 0;  // the Videotex page's columns
  uint8_t videotex_right = 0;
  void (*terminal_step)() = nullptr;  // one step of the active emulator
  // The program's Ctrl-Break, Print-Screen and keyboard hooks out and back
  // in around a child program.
  void (*remove_hooks)() = nullptr;
  void (*reinstall_hooks)() = nullptr;
  void (*status_changed)() = nullptr;  // redraws the status line
};
extern CaptureLinks capture_links;

inline bool capture_in_videotex() {
  return session_state.emulation == Emulation::kVideotex;
}
