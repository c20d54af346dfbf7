// DOS wildcard matching of a file name: the name and the extension (after
// the last dot) are matched each against its own part of the pattern.
#include <string_view>

#include "pc/dos_files.h"
#include "pc/dos_files_host.h"

namespace pc {

namespace {

void split_at_last_dot(std::string_view text, std::string_view& stem, std::string_view& ext) {
  const size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) {
    stem = text;
    ext = {};
  } else {
    stem = text.substr(0, dot);
    ext = text.substr(dot + 1);
  }
}

// '*' takes the rest of the part; '?' takes one character, or nothing once
// the name part has ended (as the blanks of a DOS name field).
bool part_matches(std::string_view pattern, std::string_view name) {
  size_t n = 0;
  for (const char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (n < name.size()) ++n;
      continue;
    }
    if (n >= name.size()) return false;
    if (dos_fold(static_cast<unsigned char>(p)) != dos_fold(static_cast<unsigned char>(name[n])))
      return false;
    ++n;
  }
  return n == name.size();
}

}  // namespace

bool dos_name_matches(const char* pattern, const char* name) {
  if (!pattern || !name) return false;
  std::string_view pattern_stem, pattern_ext, name_stem, name_ext;
  split_at_last_dot(pattern, pattern_stem, pattern_ext);
  split_at_last_dot(name, name_stem, name_ext);
  return part_matches(pattern_stem, name_stem) && part_matches(pattern_ext, name_ext);
}

}  // namespace pc
