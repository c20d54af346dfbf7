/*
 * Searches the modem's output for result words in table order, so an earlier entry wins even over
 * a word that stands first in the text.
 */
#include "serial/dial_result_words.h"

#include <string_view>

namespace {

struct ResultWord {
  std::string_view word;
  DialResult result;
};

// CONNECT first, so that "CONNECT 2400" is a connection whatever follows.
constexpr ResultWord kWords[] = {
    {"CONNECT", DialResult::kConnect},   {"BUSY", DialResult::kBusy},
    {"CARRIER", DialResult::kNoCarrier}, {"DIALTONE", DialResult::kNoDialtone},
    {"ANSWER", DialResult::kNoAnswer},   {"ERROR", DialResult::kError},
    {"VOICE", DialResult::kVoice},
};

}  // namespace

DialResult find_dial_result(const uint8_t* text, size_t length) {
  const std::string_view received(reinterpret_cast<const char*>(text), length);
  for (const auto& entry : kWords) {
    if (received.find(entry.word) != std::string_view::npos) return entry.result;
  }
  // Also reached for an empty text, a word in lower case or one cut short, such as "CONN".
  return DialResult::kNone;
}
