// What sound/ needs of the layers above it, set at start by
// core/layer_links.cpp. Null: nothing runs.
#pragma once

struct SoundLinks {
  // Runs between the commands of a background tune (ANSI "MB" music), so
  // that the terminal goes on while the tune plays.
  void (*background_step)() = nullptr;
};
inline SoundLinks sound_links;
