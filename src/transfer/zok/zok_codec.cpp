#include "transfer/zok/zok_codec.h"

#include <cstdio>
#include <cstring>

#include "transfer/crc16.h"

namespace {

constexpr int kLengthDigits = 4;
constexpr int kCheckDigits = 4;

// Bits 5 and 6 of the five characters of a 4-in-5 group: the low 7 bits of
// the fourth byte as five base-3 digits, each stored as (digit + 1) << 5.
struct TritTable {
  uint8_t high[128][5];
  constexpr TritTable() : high{} {
    for (int v = 0; v < 128; ++v) {
      int rest = v;
      for (int i = 4; i >= 0; --i) {
        high[v][i] = static_cast<uint8_t>(((rest % 3) + 1) << 5);
        rest /= 3;
      }
    }
  }
};
constexpr TritTable kTrits;

bool uses_four_in_five(int level) {
  return level >= 2;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

uint16_t zok_check(bool crc, const char* text, int length) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  if (crc) return crc16(bytes, static_cast<size_t>(length));
  uint16_t sum = 0;
  for (int i = 0; i < length; ++i) sum = static_cast<uint16_t>(sum + bytes[i]);
  return sum;
}

int zok_max_data(int level) {
  const int room = kZokLineLimit - kLengthDigits - kCheckDigits;
  return uses_four_in_five(level) ? room / 5 * 4 : room / 4 * 3;
}

int zok_encode_line(const ZokCodec& codec, const uint8_t* data, int count, char* line) {
  std::snprintf(line, kLengthDigits + 1, "%04d", count);
  char* out = line + kLengthDigits;
  if (uses_four_in_five(codec.level)) {
    for (int i = 0; i < count; i += 4) {
      const uint8_t b0 = data[i], b1 = data[i + 1], b2 = data[i + 2], b3 = data[i + 3];
      const uint8_t low[5] = {
          static_cast<uint8_t>(b0 >> 3),
          static_cast<uint8_t>(((b0 & 7) << 2) | (b1 >> 6)),
          static_cast<uint8_t>((b1 >> 1) & 0x1F),
          static_cast<uint8_t>(((b1 & 1) << 4) | (b2 >> 4)),
          static_cast<uint8_t>(((b2 & 0x0F) << 1) | (b3 >> 7)),
      };
      const uint8_t* high = kTrits.high[b3 & 0x7F];
      for (int k = 0; k < 5; ++k) *out++ = static_cast<char>(low[k] | high[k]);
    }
  } else {
    for (int i = 0; i < count; i += 3) {
      const uint8_t b0 = data[i], b1 = data[i + 1], b2 = data[i + 2];
      *out++ = static_cast<char>(0x20 + (b0 >> 2));
      *out++ = static_cast<char>(0x20 + (((b0 << 4) & 0x3F) | (b1 >> 4)));
      *out++ = static_cast<char>(0x20 + (((b1 << 2) & 0x3F) | (b2 >> 6)));
      *out++ = static_cast<char>(0x20 + (b2 & 0x3F));
    }
  }
  const int body = static_cast<int>(out - line);
  std::snprintf(out, kCheckDigits + 1, "%04X", zok_check(codec.crc, line, body));
  return body + kCheckDigits;
}

int zok_decode_line(const ZokCodec& codec, const char* line, int length, uint8_t* data) {
  if (length < kLengthDigits + kCheckDigits) return 0;
  int count = 0;
  for (int i = 0; i < kLengthDigits; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    count = count * 10 + (line[i] - '0');
  }
  int expected = 0;
  for (int i = length - kCheckDigits; i < length; ++i) {
    const int digit = hex_value(line[i]);
    if (digit < 0) return 0;
    expected = expected * 16 + digit;
  }
  if (zok_check(codec.crc, line, length - kCheckDigits) != expected) return 0;
  if (count == 0 || count > kZokDataRoom) return 0;

  const auto* in = reinterpret_cast<const uint8_t*>(line) + kLengthDigits;
  int decoded = 0;
  if (uses_four_in_five(codec.level)) {
    // Every whole group up to the end of the line, the check digits included.
    const int groups = (length - kLengthDigits) / 5;
    for (int g = 0; g < groups && decoded + 4 <= kZokDataRoom; ++g, in += 5) {
      int v = 0;
      for (int k = 0; k < 5; ++k) v = v * 3 + (((in[k] >> 5) & 3) - 1);
      data[decoded++] = static_cast<uint8_t>((in[0] << 3) | ((in[1] >> 2) & 7));
      data[decoded++] =
          static_cast<uint8_t>((in[1] << 6) | ((in[2] & 0x1F) << 1) | ((in[3] >> 4) & 1));
      data[decoded++] = static_cast<uint8_t>((in[3] << 4) | ((in[4] >> 1) & 0x0F));
      data[decoded++] = static_cast<uint8_t>((in[4] << 7) | (v & 0x7F));
    }
  } else {
    const int room = length - kLengthDigits - kCheckDigits;
    for (int used = 0; decoded < count && used + 4 <= room && decoded + 3 <= kZokDataRoom;
         used += 4, in += 4) {
      const uint8_t v0 = in[0] - 0x20, v1 = in[1] - 0x20, v2 = in[2] - 0x20, v3 = in[3] - 0x20;
      data[decoded++] = static_cast<uint8_t>((v0 << 2) | ((v1 >> 4) & 3));
      data[decoded++] = static_cast<uint8_t>((v1 << 4) | ((v2 >> 2) & 0x0F));
      data[decoded++] = static_cast<uint8_t>((v2 << 6) | (v3 & 0x3F));
    }
  }
  // A length the line does not carry is a bad packet.
  return count <= decoded ? count : 0;
}
