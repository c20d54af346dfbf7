#include "pc/charsets.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "pc/cp437.h"

namespace pc {

namespace {

struct Named {
  std::string_view name;
  LineCharset charset;
};
constexpr Named kNames[] = {
    {"cp437", LineCharset::kCp437},   {"utf-8", LineCharset::kUtf8},
    {"utf8", LineCharset::kUtf8},     {"iso-8859-1", LineCharset::kLatin1},
    {"latin1", LineCharset::kLatin1}, {"iso-8859-15", LineCharset::kLatin9},
    {"latin9", LineCharset::kLatin9},
};

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == y;
         });
}

// CP437's glyphs by code point, for the exact matches.
struct ByCodePoint {
  char32_t cp;
  uint8_t glyph;
};
const std::array<ByCodePoint, 256>& cp437_by_code_point() {
  static const std::array<ByCodePoint, 256> table = [] {
    std::array<ByCodePoint, 256> t{};
    for (int b = 0; b < 256; ++b)
      t[static_cast<size_t>(b)] = {kCp437ToUnicode[b], static_cast<uint8_t>(b)};
    std::sort(t.begin(), t.end(), [](const ByCodePoint& x, const ByCodePoint& y) {
      return x.cp < y.cp || (x.cp == y.cp && x.glyph < y.glyph);
    });
    return t;
  }();
  return table;
}

// Characters CP437 lacks, with the glyph nearest to each.
constexpr std::pair<char32_t, char> kNearest[] = {
    {0x00C0, 'A'},  {0x00C1, 'A'},  {0x00C2, 'A'}, {0x00C3, 'A'}, {0x00C8, 'E'}, {0x00CA, 'E'},
    {0x00CB, 'E'},  {0x00CC, 'I'},  {0x00CD, 'I'}, {0x00CE, 'I'}, {0x00CF, 'I'}, {0x00D0, 'D'},
    {0x00D2, 'O'},  {0x00D3, 'O'},  {0x00D4, 'O'}, {0x00D5, 'O'}, {0x00D7, 'x'}, {0x00D8, 'O'},
    {0x00D9, 'U'},  {0x00DA, 'U'},  {0x00DB, 'U'}, {0x00DD, 'Y'}, {0x00E3, 'a'}, {0x00F0, 'd'},
    {0x00F5, 'o'},  {0x00F8, 'o'},  {0x00FD, 'y'}, {0x0152, 'O'}, {0x0153, 'o'}, {0x0160, 'S'},
    {0x0161, 's'},  {0x0178, 'Y'},  {0x017D, 'Z'}, {0x017E, 'z'}, {0x2013, '-'}, {0x2014, '-'},
    {0x2018, '\''}, {0x2019, '\''}, {0x201A, ','}, {0x201C, '"'}, {0x201D, '"'}, {0x201E, '"'},
    {0x2026, '.'},  {0x2039, '<'},  {0x203A, '>'}, {0x20AC, 'E'}, {0x2122, 'T'},
};

// Box drawing CP437 has in another weight or shape: heavy and rounded
// lines as the light ones; the black circle as the small bullet, since
// the big one's code would ring the bell.
constexpr std::pair<char32_t, uint8_t> kNearestBoxes[] = {
    {0x2501, 0xC4}, {0x2503, 0xB3}, {0x250F, 0xDA}, {0x2513, 0xBF}, {0x2517, 0xC0}, {0x251B, 0xD9},
    {0x2523, 0xC3}, {0x252B, 0xB4}, {0x2533, 0xC2}, {0x253B, 0xC1}, {0x254B, 0xC5}, {0x256D, 0xDA},
    {0x256E, 0xBF}, {0x256F, 0xD9}, {0x2570, 0xC0}, {0x2574, 0xC4}, {0x2575, 0xB3}, {0x2576, 0xC4},
    {0x2577, 0xB3}, {0x2578, 0xC4}, {0x2579, 0xB3}, {0x257A, 0xC4}, {0x257B, 0xB3}, {0x2581, 0xDC},
    {0x2589, 0xDB}, {0x258A, 0xDB}, {0x2594, 0xDF}, {0x25CF, 0xF9}, {0x25A1, 0xFE}, {0x25AA, 0xFE},
};

// ISO-8859-15's eight changes to ISO-8859-1.
constexpr std::pair<uint8_t, char32_t> kLatin9Changes[] = {
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178},
};

char32_t latin_code_point(LineCharset charset, uint8_t byte) {
  if (charset == LineCharset::kLatin9)
    for (const auto& [b, cp] : kLatin9Changes)
      if (b == byte) return cp;
  return byte;
}

// The glyph's code point as the screen shows it; the control glyphs
// (0x01..0x1F, 0x7F) are sent as the codes they are.
char32_t glyph_code_point(uint8_t glyph) {
  return glyph < 0x80 ? glyph : kCp437ToUnicode[glyph];
}

}  // namespace

std::optional<LineCharset> charset_named(std::string_view name) {
  for (const Named& n : kNames)
    if (same_name(name, n.name)) return n.charset;
  return std::nullopt;
}

const char* charset_name(LineCharset charset) {
  switch (charset) {
    case LineCharset::kUtf8:
      return "utf-8";
    case LineCharset::kLatin1:
      return "iso-8859-1";
    case LineCharset::kLatin9:
      return "iso-8859-15";
    default:
      return "cp437";
  }
}

uint8_t cp437_nearest(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<uint8_t>(cp);
  if (cp == 0) return '?';
  const auto& table = cp437_by_code_point();
  const auto at = std::lower_bound(table.begin(), table.end(), cp,
                                   [](const ByCodePoint& e, char32_t v) { return e.cp < v; });
  if (at != table.end() && at->cp == cp) {
    // The glyphs of the codes the screen acts on (ENQ, BEL, BS, TAB, LF,
    // CR) would act, not show: the bullet takes the small one, the rest '?'.
    switch (at->glyph) {
      case 0x07:
        return 0xF9;
      case 0x05:
      case 0x08:
      case 0x09:
      case 0x0A:
      case 0x0D:
        return '?';
      default:
        return at->glyph;
    }
  }
  for (const auto& [near, glyph] : kNearest)
    if (near == cp) return static_cast<uint8_t>(glyph);
  for (const auto& [near, glyph] : kNearestBoxes)
    if (near == cp) return glyph;
  return '?';
}

size_t encode_glyph(LineCharset charset, uint8_t glyph, uint8_t out[4]) {
  if (charset == LineCharset::kCp437 || glyph < 0x80) {
    out[0] = glyph;
    return 1;
  }
  const char32_t cp = glyph_code_point(glyph);
  if (charset == LineCharset::kUtf8) {
    if (cp < 0x800) {
      out[0] = static_cast<uint8_t>(0xC0 | cp >> 6);
      out[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
      return 2;
    }
    out[0] = static_cast<uint8_t>(0xE0 | cp >> 12);
    out[1] = static_cast<uint8_t>(0x80 | (cp >> 6 & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    return 3;
  }
  for (int byte = 0xA0; byte < 0x100; ++byte) {
    if (latin_code_point(charset, static_cast<uint8_t>(byte)) == cp) {
      out[0] = static_cast<uint8_t>(byte);
      return 1;
    }
  }
  out[0] = '?';
  return 1;
}

TextDecoder::Result TextDecoder::feed(LineCharset charset, uint8_t byte) {
  Result result{false, 0, false};
  auto show = [&result](uint8_t glyph) {
    result.has_glyph = true;
    result.glyph = glyph;
  };
  if (charset != LineCharset::kUtf8) {
    needed_ = 0;
    if (byte < 0x80)
      result.pass_byte = true;
    else  // the C1 controls of the Latin sets have no glyph
      show(byte < 0xA0 ? '?' : cp437_nearest(latin_code_point(charset, byte)));
    return result;
  }
  if (needed_ != 0) {
    if ((byte & 0xC0) == 0x80) {
      cp_ = cp_ << 6 | (byte & 0x3F);
      if (--needed_ == 0) {
        const bool valid = cp_ >= min_ && cp_ <= 0x10FFFF && !(cp_ >= 0xD800 && cp_ <= 0xDFFF);
        show(valid ? cp437_nearest(cp_) : '?');
      }
      return result;
    }
    // Cut short: the sequence shows as one '?' and the byte is read anew.
    needed_ = 0;
    show('?');
  }
  if (byte < 0x80) {
    result.pass_byte = true;
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    cp_ = byte & 0x1F, min_ = 0x80, needed_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    cp_ = byte & 0x0F, min_ = 0x800, needed_ = 2;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    cp_ = byte & 0x07, min_ = 0x10000, needed_ = 3;
  } else {
    show('?');  // a stray continuation byte, or one no sequence starts with
  }
  return result;
}

}  // namespace pc
