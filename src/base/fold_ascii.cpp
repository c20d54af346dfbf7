#include "base/fold_ascii.h"

#include <array>

namespace {

// The code-page-437 letters that have a plain ASCII look-alike; every other
// byte from 128 up has none and is sent as '*'.
constexpr std::array<uint8_t, 128> make_fold_table() {
  std::array<uint8_t, 128> table{};
  for (auto& entry : table) entry = '*';
  struct Letter {
    uint8_t folded;
    const char* bytes;  // its CP437 codes
  };
  constexpr Letter letters[] = {
      {'C', "\x80"},
      {'u', "\x81\x96\x97\xA3"},
      {'e', "\x82\x88\x89\x8A"},
      {'a', "\x83\x84\x85\x86\xA0"},
      {'c', "\x87"},
      {'i', "\x8B\x8C\x8D\xA1"},
      {'A', "\x8E\x8F"},
      {'E', "\x90"},
      {'o', "\x93\x94\x95\xA2"},
      {'y', "\x98"},
      {'O', "\x99"},
      {'U', "\x9A"},
      {'n', "\xA4"},
      {'N', "\xA5"},
      {'|', "\xB3"},
  };
  for (const Letter& letter : letters)
    for (const char* p = letter.bytes; *p; ++p)
      table[static_cast<uint8_t>(*p) - 128] = letter.folded;
  return table;
}

constexpr auto kFoldTable = make_fold_table();

}  // namespace

void fold_to_ascii(uint8_t& byte) {
  if (byte >= 128) byte = kFoldTable[byte - 128];
}
