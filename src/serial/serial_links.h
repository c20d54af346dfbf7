// What serial/ needs of the layers above it, set at start by
// core/layer_links.cpp. The layers between serial/ and core/ (capture/,
// transfer/, term/) run a command key and redraw the status line through
// the same two routines. Null: nothing runs.
#pragma once

#include "input/keyboard.h"

struct SerialLinks {
  // Runs a command key as if typed (the emulation of a called entry, the
  // emulators' keys).
  void (*command_key)(KeyCode key) = nullptr;
  // Draws the status line again (after a V23 reversal, a log closed on a
  // write error, an emulator's change).
  void (*status_changed)() = nullptr;
  // Around the companion module's run: `before` true gives the system its
  // Print-Screen service back, false takes it again.
  void (*around_child_program)(bool before) = nullptr;
  // Run last by apply_configuration: the start emulation and answer-back.
  void (*apply_terminal_configuration)() = nullptr;
};
inline SerialLinks serial_links;

inline void run_command_key(KeyCode key) {
  if (serial_links.command_key) serial_links.command_key(key);
}
inline void redraw_status_line() {
  if (serial_links.status_changed) serial_links.status_changed();
}
