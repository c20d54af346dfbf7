#include "app/command_line_call.h"

#include <array>
#include <cctype>
#include <string_view>

#include "host/net/net_address.h"

namespace {

struct EmulationOption {
  std::string_view word;
  int emulation;
};
constexpr std::array<EmulationOption, 4> kEmulationOptions = {{
    {"--tty", 0},
    {"--ansi", 1},
    {"--videotex", 2},
    {"--qnx", 3},
}};

// The scheme of an address is read in any case ("TELNET://").
bool starts_with(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// SCHEME://...: a word that names an address of some kind.
bool has_scheme(std::string_view word) {
  const size_t end = word.find("://");
  if (end == word.npos || end == 0) return false;
  for (const char c : word.substr(0, end))
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  return true;
}

// HOST:PORT with a port of digits: a bare word without one (or with a
// scheme) keeps its old meaning.
bool is_bare_address(std::string_view word) {
  if (word.empty() || word[0] == '-' || word[0] == '/' || word.find("://") != word.npos)
    return false;
  const size_t colon = word.rfind(':');
  if (colon == word.npos || colon == 0 || colon + 1 == word.size()) return false;
  for (const char c : word.substr(colon + 1))
    if (c < '0' || c > '9') return false;
  return true;
}

// The line value for a word that names an address; empty when the word
// names none.
std::string line_value_of(std::string_view word, std::string& error) {
  struct Scheme {
    std::string_view prefix, line_kind;
  };
  constexpr Scheme kSchemes[] = {
      {"telnet://", "telnet:"}, {"ssh://", "ssh:"}, {"rlogin://", "rlogin:"}};
  for (const Scheme& scheme : kSchemes) {
    if (!starts_with(word, scheme.prefix)) continue;
    std::string_view rest = word.substr(scheme.prefix.size());
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    if (rest.empty() || rest.find('/') != rest.npos) {
      error = "il faut un hôte, et un port au besoin (" + std::string(scheme.prefix) + "HÔTE:PORT)";
      return "";
    }
    return std::string(scheme.line_kind) + std::string(rest);
  }
  for (const std::string_view scheme : {"ws://", "wss://"})
    if (starts_with(word, scheme))
      return std::string(scheme) + std::string(word.substr(scheme.size()));
  if (has_scheme(word)) {
    error = "adresse d'un genre inconnu (telnet://, ssh://, rlogin://, ws://, wss://)";
    return "";
  }
  if (is_bare_address(word)) {
    if (!host::parse_net_address(word)) {
      error = "ce n'est pas une adresse (HÔTE:PORT)";
      return "";
    }
    return "telnet:" + std::string(word);
  }
  return "";
}

bool is_send_word(std::string_view word) {
  if (word.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i)
    if ((word[i] & ~0x20) != "SEND"[i]) return false;
  return true;
}

}  // namespace

CommandLineCall take_command_line_call(const std::vector<std::string>& words) {
  CommandLineCall call;
  // The send mode's words are file names, whatever they look like.
  if (words.size() > 1 && is_send_word(words[1])) {
    call.words = words;
    return call;
  }
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (i == 0) {
      call.words.push_back(word);
      continue;
    }
    bool taken = false;
    for (const EmulationOption& option : kEmulationOptions) {
      if (word != option.word) continue;
      call.emulation = option.emulation;
      taken = true;
    }
    if (taken) continue;
    std::string error;
    std::string value = line_value_of(word, error);
    if (!error.empty()) {
      call.error = "zoka: " + word + ": " + error;
      return call;
    }
    if (value.empty()) {
      call.words.push_back(word);
      continue;
    }
    if (!call.line_value.empty()) {
      call.error = "zoka: " + word + ": une seule adresse à appeler";
      return call;
    }
    call.line_value = std::move(value);
  }
  return call;
}
