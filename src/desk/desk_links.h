// What desk/ needs of the layers above it, set at start by
// core/layer_links.cpp. Null: nothing runs.
#pragma once

struct DeskLinks {
  // The program's Ctrl-Break, Print-Screen and keyboard hooks out and back
  // in around the DOS shell.
  void (*remove_hooks)() = nullptr;
  void (*reinstall_hooks)() = nullptr;
};
inline DeskLinks desk_links;
