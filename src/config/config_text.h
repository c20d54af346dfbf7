// Copies a NUL-terminated text into a fixed slot of the settings record,
// cutting it so that the slot always keeps its terminating NUL.
#pragma once
#include <cstddef>
#include <cstring>

template <size_t N>
void set_config_text(char (&slot)[N], const char* text) {
  std::memset(slot, 0, N);
  std::strncpy(slot, text, N - 1);
}
