// What a dial reaches and what it gives.
#include "host/modem/dial_outcome.h"

#include <cctype>
#include <vector>

#include "host/line/call_target.h"
#include "host/modem/phonebook.h"
#include "host/modem/phonebook_entries.h"

namespace host {

namespace {

struct NamedResult {
  std::string_view name;
  HayesResult result;
};

constexpr NamedResult kNamedResults[] = {
    {"busy", HayesResult::kBusy},
    {"no-answer", HayesResult::kNoAnswer},
    {"no-carrier", HayesResult::kNoCarrier},
    {"no-dialtone", HayesResult::kNoDialtone},
    {"voice", HayesResult::kVoice},
    {"error", HayesResult::kError},
};

// Only the first argument is folded to lower case, and only in ASCII, so the second must already
// be lower case, as the names in the table are.
bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (c != b[i]) return false;
  }
  return true;
}

// The leading result words and what follows them (the host, which may
// itself hold commas, as a URL can).
std::vector<std::string_view> split_items(std::string_view text) {
  std::vector<std::string_view> items;
  for (;;) {
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos || !named_result(text.substr(0, comma))) break;
    items.push_back(text.substr(0, comma));
    text.remove_prefix(comma + 1);
  }
  items.push_back(text);
  return items;
}

}  // namespace

std::optional<HayesResult> named_result(std::string_view item) {
  for (const auto& named : kNamedResults) {
    if (same_letters(item, named.name)) return named.result;
  }
  return std::nullopt;
}

DialOutcome dial_outcome(std::string_view dial, std::string_view phonebook, unsigned attempt) {
  DialOutcome outcome;
  const std::string_view cleaned = clean_dial_string(dial);
  if (cleaned.empty()) {
    outcome.result = HayesResult::kNoCarrier;
    outcome.reason = "rien à composer";
    return outcome;
  }
  if (names_call_line(cleaned)) {
    outcome.line = std::string(cleaned);
    return outcome;
  }
  // A name may start with the letter a tone or pulse modifier is taken
  // from ("ATDPirate"): the dial as typed is tried too.
  std::optional<PhonebookEntry> found = phonebook_find(phonebook, cleaned);
  if (!found && phone_digits(cleaned).empty()) found = phonebook_find(phonebook, dial);
  if (!found) {
    outcome.address = dial_target(dial, phonebook);
    if (!outcome.address) {
      outcome.result = HayesResult::kNoCarrier;
      outcome.reason = "numéro absent de l'annuaire";
    }
    return outcome;
  }
  outcome.emulation = found->emulation;
  outcome.charset = found->charset;
  const auto items = split_items(found->target);
  const std::string_view item = items[attempt < items.size() ? attempt : items.size() - 1];
  if ((outcome.result = named_result(item))) return outcome;
  if (names_call_line(item)) {
    outcome.line = std::string(item);
    return outcome;
  }
  outcome.address = parse_net_address(item);
  if (!outcome.address) {
    outcome.result = HayesResult::kNoCarrier;
    outcome.reason = "entrée d'annuaire illisible";
  }
  return outcome;
}

// What a dial string reaches.
namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A host is told from a telephone number by a letter, a dot, a colon or
// an IPv6 bracket; a number made of digits alone is only a number.
bool looks_like_host(std::string_view text) {
  for (char c : text) {
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '.' || c == ':' || c == '[') {
      return true;
    }
  }
  return false;
}

}  // namespace

// The tone or pulse modifier: "ATDT" as every dial prefix writes it. A
// lower-case t or p followed by a letter starts a host name instead
// ("ATDtelehack.com"), so it stays.
bool starts_with_modifier(std::string_view dial) {
  if (dial.empty()) return false;
  if (dial.front() == 'T' || dial.front() == 'P') return true;
  if (dial.front() != 't' && dial.front() != 'p') return false;
  return dial.size() == 1 || !std::isalpha(static_cast<unsigned char>(dial[1]));
}

std::string_view clean_dial_string(std::string_view dial) {
  dial = trim(dial);
  if (starts_with_modifier(dial)) dial.remove_prefix(1);
  dial = trim(dial);
  while (!dial.empty() && dial.back() == ';') dial.remove_suffix(1);
  return trim(dial);
}

std::optional<NetAddress> dial_target(std::string_view dial, std::string_view phonebook) {
  dial = clean_dial_string(dial);
  if (dial.empty()) return std::nullopt;
  if (auto entry = phonebook_lookup(phonebook, dial)) return parse_net_address(*entry);
  if (!looks_like_host(dial)) return std::nullopt;
  return parse_net_address(dial);
}

}  // namespace host
