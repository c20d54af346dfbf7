// SGR: colours and renditions as PC text attributes.
#include <array>
#include <cstddef>

#include "term/ansi_state.h"

namespace {

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// as PC colour numbers.
constexpr uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kReverse = 7;

// Every code but reverse keeps some bits of the attribute and sets others;
// codes past the table change nothing. A table, because colour codes
// follow each other in no order a branch could learn.
struct SgrRule {
  uint8_t keep = 0xFF;
  uint8_t set = 0x00;
};

constexpr auto kSgrRules = [] {
  std::array<SgrRule, 48> rules{};
  rules[0] = {0x00, 0x07};
  rules[1] = {0xFF, 0x08};
  rules[4] = {0xF8, 0x01};  // underline shows as blue
  rules[5] = {0xFF, 0x80};
  rules[8] = {0x88, 0x00};  // concealed
  for (int colour = 0; colour < 8; ++colour) {
    rules[30 + colour] = {0xF8, kPcColour[colour]};
    rules[40 + colour] = {0x8F, static_cast<uint8_t>(kPcColour[colour] << 4)};
  }
  return rules;
}();

}  // namespace

uint8_t ansi_sgr(uint8_t attr, int code) {
  // Reverse: the two 3-bit colours change places; bright and blink stay.
  if (code == kReverse)
    return static_cast<uint8_t>((attr & 0x88) | ((attr & 0x07) << 4) | ((attr >> 4) & 0x07));
  if (code < 0 || code >= static_cast<int>(kSgrRules.size())) return attr;
  const SgrRule rule = kSgrRules[static_cast<std::size_t>(code)];
  return static_cast<uint8_t>((attr & rule.keep) | rule.set);
}
