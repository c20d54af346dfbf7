// Line character sets: received text to the nearest CP437 glyph, typed
// CP437 characters to the line's set, broken UTF-8 never swallowing what
// follows it.
#include "pc/charsets.h"

#include <gtest/gtest.h>

#include <string>

namespace pc {
namespace {

// What the decoder makes of `bytes`: the glyphs shown and the bytes passed
// on, in order ("caf" + 0x82 for "café").
std::string decoded(LineCharset charset, const std::string& bytes) {
  TextDecoder decoder;
  std::string out;
  for (const char c : bytes) {
    const TextDecoder::Result r = decoder.feed(charset, static_cast<uint8_t>(c));
    if (r.has_glyph) out += static_cast<char>(r.glyph);
    if (r.pass_byte) out += c;
  }
  return out;
}

TEST(LineCharsets, ReceivedTextBecomesTheNearestGlyph) {
  const struct {
    LineCharset charset;
    std::string bytes, glyphs;
  } cases[] = {
      {LineCharset::kUtf8, "caf\xC3\xA9", "caf\x82"},
      {LineCharset::kUtf8, "\xE2\x94\x80\xE2\x95\x94\xE2\x96\x88\xE2\x86\x92", "\xC4\xC9\xDB\x1A"},
      {LineCharset::kUtf8, "\xC3\x80\xC3\x95\xE2\x80\x99\xE2\x94\x8F", "AO'\xDA"},  // near ones
      {LineCharset::kUtf8, "\xE2\x80\xA2", "\xF9"},     // the bullet's glyph would ring the bell
      {LineCharset::kUtf8, "\xE2\x97\x8F", "\xF9"},     // so would the black circle's
      {LineCharset::kUtf8, "\xF0\x9F\x98\x80!", "?!"},  // no glyph near
      // Broken sequences: one '?' each, and the byte after is read anew.
      {LineCharset::kUtf8, "\xC3(\x1B[m", "?(\x1B[m"},
      {LineCharset::kUtf8, "\xE2\x94\xC3\xA9", "?\x82"},
      {LineCharset::kUtf8, "\x80\xBF", "??"},
      {LineCharset::kUtf8, "\xC0\xAF\xFF", "???"},      // overlong, never a lead
      {LineCharset::kUtf8, "\xED\xA0\x80x", "?x"},      // a surrogate
      {LineCharset::kUtf8, "\xF4\x90\x80\x80x", "?x"},  // past U+10FFFF
      {LineCharset::kLatin1, "caf\xE9 \xA4\x85", "caf\x82 ??"},
      {LineCharset::kLatin9, "\xA4\xBD\xE9", "Eo\x82"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(decoded(c.charset, c.bytes), c.glyphs);
  }
}

TEST(LineCharsets, TypedGlyphsGoOutInTheLinesSet) {
  const struct {
    LineCharset charset;
    uint8_t glyph;
    std::string bytes;
  } cases[] = {
      {LineCharset::kCp437, 0x82, "\x82"},        {LineCharset::kUtf8, 0x82, "\xC3\xA9"},
      {LineCharset::kUtf8, 0xC4, "\xE2\x94\x80"}, {LineCharset::kUtf8, 'a', "a"},
      {LineCharset::kLatin1, 0x82, "\xE9"},       {LineCharset::kLatin1, 0xC4, "?"},
      {LineCharset::kLatin9, 0x9C, "\xA3"},       {LineCharset::kLatin9, 0xE0, "?"},
  };
  for (const auto& c : cases) {
    uint8_t out[4];
    const size_t n = encode_glyph(c.charset, c.glyph, out);
    EXPECT_EQ(std::string(out, out + n), c.bytes) << int(c.glyph);
  }
  // Every glyph sent in UTF-8 comes back as itself, but those that stand for
  // the codes the screen acts on.
  for (int glyph = 0x80; glyph < 0x100; ++glyph) {
    uint8_t out[4];
    const size_t n = encode_glyph(LineCharset::kUtf8, static_cast<uint8_t>(glyph), out);
    EXPECT_EQ(decoded(LineCharset::kUtf8, std::string(out, out + n)),
              std::string(1, static_cast<char>(glyph)));
  }
}

TEST(LineCharsets, NamesInAnyCase) {
  EXPECT_EQ(charset_named("UTF-8"), LineCharset::kUtf8);
  EXPECT_EQ(charset_named("utf8"), LineCharset::kUtf8);
  EXPECT_EQ(charset_named("ISO-8859-15"), LineCharset::kLatin9);
  EXPECT_EQ(charset_named("latin1"), LineCharset::kLatin1);
  EXPECT_EQ(charset_named("CP437"), LineCharset::kCp437);
  EXPECT_FALSE(charset_named("koi8-r"));
  EXPECT_FALSE(charset_named(""));
}

}  // namespace
}  // namespace pc
