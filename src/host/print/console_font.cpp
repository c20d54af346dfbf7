#include "host/print/console_font.h"

#include <cstdlib>

#include "host/print/zlib_library.h"

namespace host {
namespace {

constexpr size_t kFontFileLimit = 1 << 20;
constexpr uint8_t kPsf1Magic0 = 0x36, kPsf1Magic1 = 0x04;
constexpr uint8_t kPsf1Mode512 = 0x01, kPsf1ModeHasTable = 0x02;
constexpr uint32_t kPsf2Magic = 0x864AB572;
constexpr uint32_t kPsf2HasTable = 0x01;

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// One UTF-8 code point at `at` (advanced past it), or false at a broken
// byte (skipped).
bool next_utf8(const std::vector<uint8_t>& b, size_t& at, size_t end, char32_t& cp) {
  const uint8_t lead = b[at];
  int extra;
  if (lead < 0x80) {
    cp = lead;
    extra = 0;
  } else if ((lead & 0xE0) == 0xC0) {
    cp = lead & 0x1F;
    extra = 1;
  } else if ((lead & 0xF0) == 0xE0) {
    cp = lead & 0x0F;
    extra = 2;
  } else if ((lead & 0xF8) == 0xF0) {
    cp = lead & 0x07;
    extra = 3;
  } else {
    ++at;
    return false;
  }
  if (at + static_cast<size_t>(extra) >= end) {
    at = end;
    return false;
  }
  for (int i = 1; i <= extra; ++i) {
    if ((b[at + i] & 0xC0) != 0x80) {
      at += static_cast<size_t>(i);
      return false;
    }
    cp = (cp << 6) | (b[at + i] & 0x3F);
  }
  at += static_cast<size_t>(extra) + 1;
  return true;
}

}  // namespace

bool read_font_file(const std::string& path, std::vector<uint8_t>& bytes, size_t limit) {
  bytes.clear();
  const ZlibLibrary* lib = library_calls<ZlibLibrary>();
  if (!lib) return false;
  gzFile file = lib->gzopen(path.c_str(), "rb");  // reads plain files as they are
  if (file == nullptr) return false;
  uint8_t chunk[16384];
  int n;
  while ((n = lib->gzread(file, chunk, sizeof chunk)) > 0) {
    if (bytes.size() + static_cast<size_t>(n) > limit) {
      lib->gzclose(file);
      return false;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  lib->gzclose(file);
  return n == 0;
}

bool ConsoleFont::load(const std::string& path) {
  std::vector<uint8_t> bytes;
  return read_font_file(path, bytes, kFontFileLimit) && parse(bytes);
}

bool ConsoleFont::parse(const std::vector<uint8_t>& b) {
  height_ = 0;
  glyphs_.clear();
  index_of_.clear();
  uint32_t count = 0, size = 0, height = 0, header = 0;
  bool psf2 = false;
  if (b.size() >= 4 && b[0] == kPsf1Magic0 && b[1] == kPsf1Magic1) {
    if ((b[2] & kPsf1ModeHasTable) == 0) return false;
    count = (b[2] & kPsf1Mode512) ? 512 : 256;
    height = size = b[3];
    header = 4;
  } else if (b.size() >= 32 && le32(b, 0) == kPsf2Magic) {
    psf2 = true;
    header = le32(b, 8);
    const uint32_t flags = le32(b, 12);
    count = le32(b, 16);
    size = le32(b, 20);
    height = le32(b, 24);
    if ((flags & kPsf2HasTable) == 0 || le32(b, 28) != 8) return false;
  } else {
    return false;
  }
  if (height == 0 || height > 64 || size != height || count == 0 || count > 4096) return false;
  const size_t table = header + static_cast<size_t>(count) * size;
  if (header > b.size() || table > b.size()) return false;
  glyphs_.assign(b.begin() + header, b.begin() + static_cast<long>(table));
  height_ = static_cast<int>(height);

  // The table: per glyph, its code points, then a terminator (PSF 1: UCS-2
  // words ending with FFFF, FFFE before sequences; PSF 2: UTF-8 ending with
  // FF, FE before sequences). Sequences are skipped.
  size_t at = table;
  for (uint32_t glyph = 0; glyph < count && at < b.size(); ++glyph) {
    bool in_sequence = false;
    if (!psf2) {
      while (at + 1 < b.size()) {
        const uint16_t v = static_cast<uint16_t>(b[at] | b[at + 1] << 8);
        at += 2;
        if (v == 0xFFFF) break;
        if (v == 0xFFFE)
          in_sequence = true;
        else if (!in_sequence)
          index_of_.emplace(v, glyph);
      }
    } else {
      while (at < b.size()) {
        if (b[at] == 0xFF) {
          ++at;
          break;
        }
        if (b[at] == 0xFE) {
          in_sequence = true;
          ++at;
          continue;
        }
        char32_t cp;
        if (next_utf8(b, at, b.size(), cp) && !in_sequence) index_of_.emplace(cp, glyph);
      }
    }
  }
  return !index_of_.empty();
}

const uint8_t* ConsoleFont::glyph(char32_t code_point) const {
  const auto it = index_of_.find(code_point);
  if (it == index_of_.end()) return nullptr;
  return glyphs_.data() + static_cast<size_t>(it->second) * static_cast<size_t>(height_);
}

std::vector<std::string> picture_font_paths() {
  std::vector<std::string> paths;
  if (const char* chosen = std::getenv("ZOKA_PRINT_FONT"); chosen && *chosen)
    paths.push_back(chosen);
  const std::string folder = "/usr/share/consolefonts/";
  for (const char* name : {"FullGreek-VGA16.psf.gz", "Lat15-VGA16.psf.gz", "Uni2-VGA16.psf.gz"})
    paths.push_back(folder + name);
  return paths;
}

}  // namespace host
