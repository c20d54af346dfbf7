// Calling a directory entry, and what the calls of the directory and the
// manual dial share.
#pragma once

// The entry's line settings, emulation and answer-back, then its dial
// (Hayes, KxTel card or Minitel).
void call_directory_entry(int index);

// The mouse back on the whole screen with its cursor shown (when in use).
void give_mouse_whole_screen();
