// What the mouse and the capture module need of the modules above them
// (sending, the block menu, the command menu's entries, the emulator step,
// the interrupt hooks), registered at start.
#pragma once

void link_mouse_and_capture();

// The action of entry 0..31 of the mouse command menu.
void run_mouse_menu_entry(int entry);
