#include "host/terminal/cast_format.h"

#include <cstdio>

namespace host {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The range the second byte of a sequence starting with `lead` must be
// in (Unicode's table of well-formed UTF-8: no overlong forms, no
// surrogates, nothing past U+10FFFF); false for a byte that starts none.
bool second_byte_range(uint8_t lead, uint8_t& low, uint8_t& high, int& length) {
  low = 0x80;
  high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return false;
  }
  return true;
}

// What starts at `text[at]`: the length of a whole character; 0 for bytes
// that make none (`bad` of them are to be replaced); -1 for the start of
// a character that the end of `text` cuts.
int next_character(std::string_view text, size_t at, size_t& bad) {
  const uint8_t lead = static_cast<uint8_t>(text[at]);
  if (lead < 0x80) return 1;
  uint8_t low, high;
  int length;
  bad = 1;
  if (!second_byte_range(lead, low, high, length)) return 0;
  for (int i = 1; i < length; ++i) {
    if (at + i >= text.size()) return -1;
    const uint8_t byte = static_cast<uint8_t>(text[at + i]);
    if (byte < low || byte > high) {
      bad = static_cast<size_t>(i);
      return 0;
    }
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

void append_escaped_byte(std::string& out, uint8_t byte) {
  switch (byte) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    default:
      break;
  }
  if (byte < 0x20 || byte == 0x7F) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", byte);
    out += escape;
  } else {
    out += static_cast<char>(byte);
  }
}

// Appends what of `text` makes whole characters; returns where a cut
// character starts (text.size() when none is cut).
size_t append_whole_characters(std::string& out, std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t bad = 0;
    const int length = next_character(text, at, bad);
    if (length < 0) return at;
    if (length == 0) {
      out += kReplacement;
      at += bad;
    } else if (length == 1) {
      append_escaped_byte(out, static_cast<uint8_t>(text[at++]));
    } else {
      out.append(text.substr(at, static_cast<size_t>(length)));
      at += static_cast<size_t>(length);
    }
  }
  return at;
}

}  // namespace

std::string cast_header_line(const CastHeader& header) {
  std::string line = "{\"version\": 2, \"width\": " + std::to_string(header.cols) +
                     ", \"height\": " + std::to_string(header.rows) +
                     ", \"timestamp\": " + std::to_string(static_cast<long long>(header.timestamp));
  line += ", \"env\": {";
  if (!header.term.empty()) {
    line += "\"TERM\": \"";
    append_json_text(line, header.term);
    line += '"';
  }
  line += "}}\n";
  return line;
}

void append_json_text(std::string& out, std::string_view text) {
  const size_t cut = append_whole_characters(out, text);
  if (cut < text.size()) out += kReplacement;  // nothing comes after it
}

void append_cast_time(std::string& out, uint64_t us) {
  char time[32];
  std::snprintf(time, sizeof time, "%llu.%06llu", static_cast<unsigned long long>(us / 1'000'000),
                static_cast<unsigned long long>(us % 1'000'000));
  out += time;
}

void CastEventFormatter::output(std::string& out, uint64_t at_us, std::string_view bytes) {
  std::string joined;
  std::string_view data = bytes;
  if (!cut_.empty()) {
    joined = cut_;
    joined.append(bytes);
    data = joined;
  }
  std::string text;
  const size_t cut = append_whole_characters(text, data);
  cut_.assign(data.substr(cut));  // at most three bytes
  if (!text.empty()) event(out, at_us, 'o', text);
}

void CastEventFormatter::resize(std::string& out, uint64_t at_us, int cols, int rows) {
  event(out, at_us, 'r', std::to_string(cols) + "x" + std::to_string(rows));
}

void CastEventFormatter::finish(std::string& out, uint64_t at_us) {
  if (cut_.empty()) return;
  cut_.clear();
  event(out, at_us, 'o', kReplacement);
}

void CastEventFormatter::event(std::string& out, uint64_t at_us, char kind, std::string_view text) {
  out += '[';
  append_cast_time(out, at_us);
  out += ", \"";
  out += kind;
  out += "\", \"";
  out += text;  // already escaped, or (a size) plain
  out += "\"]\n";
}

}  // namespace host
