// What a program or a user may type at the built-in modem: bytes through
// the AT line reader, each line through the command parser, and the dial
// strings through the phonebook and address parsers (the input's first
// line is taken as the phonebook file).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/modem/dial_outcome.h"
#include "host/modem/hayes_parser.h"
#include "host/modem/hayes_results.h"
#include "host/modem/phonebook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\n');
  const std::string_view book = split == std::string_view::npos ? "" : input.substr(0, split);
  host::HayesLineReader reader;
  host::HayesProfile profile = host::HayesProfile::factory();
  for (size_t i = 0; i < size; ++i) {
    const auto event =
        reader.feed(data[i], profile.s[host::kRegCarriageReturn], profile.s[host::kRegBackspace]);
    if (reader.line().size() > host::HayesLineReader::kMaxLine) abort();
    if (event != host::HayesLineReader::Event::kLine) continue;
    const host::HayesParse parse = host::parse_hayes(reader.line());
    for (const auto& command : parse.commands) {
      if (command.number && *command.number > host::kHayesMaxNumber + 1) abort();
      if (command.letter == 'S' && command.value && *command.value <= 255 && command.number &&
          *command.number <= 255) {
        profile.s[*command.number] = static_cast<uint8_t>(*command.value);  // as the modem would
      }
      if (command.letter == 'D') {
        if (auto target = host::dial_target(command.text, book)) {
          if (target->host.empty() || target->port == 0) abort();
        }
        host::phone_digits(command.text);
        const auto outcome = host::dial_outcome(command.text, book, static_cast<unsigned>(i % 4));
        // Exactly one of: a result word, a host, a line to call.
        const int kinds =
            outcome.result.has_value() + outcome.address.has_value() + !outcome.line.empty();
        if (kinds != 1) abort();
      }
    }
    const std::string text = host::hayes_result_text(
        parse.ok ? host::HayesResult::kOk : host::HayesResult::kError, profile, 2400);
    if (text.size() > 16) abort();
  }
  return 0;
}
