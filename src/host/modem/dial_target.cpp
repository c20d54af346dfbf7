#include "host/modem/dial_target.h"

#include <cctype>

#include "host/modem/phonebook.h"

namespace host {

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
