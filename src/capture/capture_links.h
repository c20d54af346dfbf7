// What capture/ needs of the layers above it, set at start by
// core/layer_links.cpp (tests set what they use). The ASCII send of
// transfer/ shows received bytes through the same terminal step.
#pragma once
#include <cstdint>

#include "base/session.h"

struct CaptureLinks {
  uint8_t videotex_left = 0;  // the Videotex page's columns
  uint8_t videotex_right = 0;
  void (*terminal_step)() = nullptr;  // one step of the active emulator
};
inline CaptureLinks capture_links;

inline bool capture_in_videotex() {
  return session_state.emulation == Emulation::kVideotex;
}
