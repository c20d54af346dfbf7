#include "support/cast_reader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "host/terminal/glyphs.h"

namespace zoka_test {
namespace {

// JSON's one-letter escapes and the characters they stand for.
constexpr std::pair<char, char> kEscapes[] = {{'"', '"'},  {'\\', '\\'}, {'/', '/'},  {'n', '\n'},
                                              {'r', '\r'}, {'t', '\t'},  {'b', '\b'}, {'f', '\f'}};

bool read_hex(const std::string& line, size_t at, uint32_t& value) {
  if (at + 4 > line.size()) return false;
  value = 0;
  for (size_t i = at; i < at + 4; ++i) {
    const char c = line[i];
    value <<= 4;
    if (c >= '0' && c <= '9')
      value |= static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      value |= static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      value |= static_cast<uint32_t>(c - 'A' + 10);
    else
      return false;
  }
  return true;
}

// A JSON string body from `at` to its closing quote; `at` ends after it.
bool read_string(const std::string& line, size_t& at, std::string& out) {
  while (at < line.size()) {
    const unsigned char c = static_cast<unsigned char>(line[at++]);
    if (c == '"') return true;
    if (c < 0x20) return false;  // raw control characters are not JSON
    if (c != '\\') {
      out += static_cast<char>(c);
      continue;
    }
    if (at >= line.size()) return false;
    const char escape = line[at++];
    if (escape == 'u') {
      uint32_t code;
      if (!read_hex(line, at, code) || (code >= 0xD800 && code <= 0xDFFF)) return false;
      at += 4;
      host::append_utf8(out, static_cast<char32_t>(code));
      continue;
    }
    const auto known = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                    [&](const auto& pair) { return pair.first == escape; });
    if (known == std::end(kEscapes)) return false;
    out += known->second;
  }
  return false;
}

bool expect(const std::string& line, size_t& at, const char* text) {
  const std::string wanted(text);
  if (line.compare(at, wanted.size(), wanted) != 0) return false;
  at += wanted.size();
  return true;
}

// [SECONDS.MICROS, "K", "DATA"]
bool read_event(const std::string& line, CastEvent& event) {
  size_t at = 0;
  if (!expect(line, at, "[")) return false;
  uint64_t seconds = 0, micros = 0;
  size_t digits = 0;
  for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++digits)
    seconds = seconds * 10 + static_cast<uint64_t>(line[at++] - '0');
  if (digits == 0 || !expect(line, at, ".")) return false;
  for (int i = 0; i < 6; ++i) {
    if (at >= line.size() || line[at] < '0' || line[at] > '9') return false;
    micros = micros * 10 + static_cast<uint64_t>(line[at++] - '0');
  }
  event.at_us = seconds * 1'000'000 + micros;
  if (!expect(line, at, ", \"") || at >= line.size()) return false;
  event.kind = line[at++];
  if (!expect(line, at, "\", \"")) return false;
  if (!read_string(line, at, event.data)) return false;
  return expect(line, at, "]") && at == line.size();
}

}  // namespace

std::string CastRecording::output() const {
  std::string all;
  for (const CastEvent& event : events)
    if (event.kind == 'o') all += event.data;
  return all;
}

CastRecording read_cast(const std::string& text) {
  CastRecording recording;
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line)) {
    recording.error = "no header";
    return recording;
  }
  recording.header = line;
  int number = 1;
  while (std::getline(lines, line)) {
    ++number;
    CastEvent event;
    if (!read_event(line, event)) {
      recording.error = "line " + std::to_string(number) + ": " + line;
      return recording;
    }
    recording.events.push_back(std::move(event));
  }
  if (!text.empty() && text.back() != '\n') {
    recording.error = "no line end at the end";
    return recording;
  }
  recording.ok = true;
  return recording;
}

CastRecording read_cast_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return read_cast(std::string(std::istreambuf_iterator<char>(file), {}));
}

}  // namespace zoka_test
