#include "transfer/zok/zok_marks.h"

#include <cstdio>
#include <cstring>

#include "transfer/zok/zok_codec.h"

namespace {

constexpr char kEndWord[] = "@@!@@ ";
constexpr int kEndWordLength = sizeof kEndWord - 1;
constexpr int kCrcDigits = 8;
constexpr int kCheckDigits = 4;

// `digits` upper-case hexadecimal digits; false on anything else.
bool read_hex(const char* text, int digits, uint32_t& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    const char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<uint32_t>(c - 'A' + 10);
    else
      return false;
    value = value << 4 | digit;
  }
  return true;
}

}  // namespace

void zok_put_mark(uint8_t* data, int32_t position) {
  const auto value = static_cast<uint32_t>(position);
  for (int i = 0; i < kZokMarkSize; ++i) data[i] = static_cast<uint8_t>(value >> (8 * i));
}

int32_t zok_get_mark(const uint8_t* data) {
  uint32_t value = 0;
  for (int i = kZokMarkSize - 1; i >= 0; --i) value = value << 8 | data[i];
  return static_cast<int32_t>(value);
}

ZokAnswer zok_parse_answer(const char* line) {
  ZokAnswer answer;
  if (line[0] != '!' && line[0] != '?') return answer;
  // At most ten digits and nothing after them.
  int64_t value = 0;
  int digits = 0;
  for (const char* p = line + 1; *p; ++p, ++digits) {
    if (*p < '0' || *p > '9' || digits == 10) return answer;
    value = value * 10 + (*p - '0');
  }
  if (digits == 0 || value > INT32_MAX) return answer;
  answer.kind = line[0] == '!' ? ZokAnswer::Kind::taken : ZokAnswer::Kind::asked_again;
  answer.position = static_cast<int32_t>(value);
  return answer;
}

int zok_format_answer(char* out, bool taken, int32_t position) {
  return std::snprintf(out, 16, "%c%ld\r", taken ? '!' : '?', static_cast<long>(position));
}

int zok_format_end_line(char* out, uint32_t file_crc) {
  std::snprintf(out, 24, "%s%08X", kEndWord, static_cast<unsigned>(file_crc));
  const int body = kEndWordLength + kCrcDigits;
  std::snprintf(out + body, kCheckDigits + 1, "%04X", zok_check(true, out, body));
  return body + kCheckDigits;
}

bool zok_is_end_line(const char* line) {
  return std::strncmp(line, kEndWord, kEndWordLength) == 0;
}

bool zok_parse_end_line(const char* line, uint32_t& file_crc) {
  const int body = kEndWordLength + kCrcDigits;
  if (!zok_is_end_line(line) || std::strlen(line) != static_cast<size_t>(body + kCheckDigits))
    return false;
  uint32_t check;
  if (!read_hex(line + kEndWordLength, kCrcDigits, file_crc) ||
      !read_hex(line + body, kCheckDigits, check))
    return false;
  return zok_check(true, line, body) == check;
}
