// CP437 names on the DOS side, UTF-8 names on the host side, and the case
// folding that makes name lookups case-blind.
#include "pc/cp437.h"
#include "pc/dos_files_host.h"

namespace pc {

std::string cp437_to_utf8(const std::string& cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (unsigned char c : cp437) {
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    const char32_t cp = kCp437ToUnicode[c];
    // Code points below 0x800 take two bytes and the rest three, which is enough for CP437. Byte
    // 0x82 is U+00E9: 0xC0 | 3 gives C3, then 0x80 | 0x29 gives A9.
    if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::string utf8_to_cp437(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    int extra = 0;
    char32_t cp = c;
    // C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF, so these fall
    // through to the '?' branch.
    if (c >= 0xC2 && c < 0xE0) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c < 0xF0) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c < 0xF5) {
      extra = 3;
      cp = c & 0x07;
    } else if (c >= 0x80) {
      out += '?';  // not UTF-8: shown, never guessed
      ++i;
      continue;
    }
    // A sequence cut short by the end of the string is invalid, and the loop below then reads no
    // byte of it.
    bool valid = i + extra < utf8.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (!valid) {
      out += '?';
      // Just the lead byte is skipped, so the text after it is still read: C3 41 becomes "?A".
      ++i;
      continue;
    }
    out += static_cast<char>(cp < 0x80 ? static_cast<unsigned char>(cp) : unicode_to_cp437(cp));
    i += 1 + extra;
  }
  return out;
}

// Folding goes to the capital, so both names must be folded before they are compared. A letter
// without a case here, such as 0x85 (à, which has no capital in CP437), matches only itself.
unsigned char dos_fold(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  switch (c) {
    case 0x87:
      return 0x80;  // ç
    case 0x81:
      return 0x9A;  // ü
    case 0x82:
      return 0x90;  // é
    case 0x84:
      return 0x8E;  // ä
    case 0x86:
      return 0x8F;  // å
    case 0x91:
      return 0x92;  // æ
    case 0x94:
      return 0x99;  // ö
    case 0xA4:
      return 0xA5;  // ñ
    default:
      return c;
  }
}

}  // namespace pc
