// DOS directory search (find first / find next) for normal files, and
// the wildcard match of a name it runs on.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "pc/dos_files.h"
#include "pc/dos_files_host.h"

namespace pc {

namespace {

// Splits "C:\DL\*.TXT" into "C:\DL\" and "*.TXT".
void split_pattern(const char* dos_pattern, std::string& folder, std::string& name) {
  const std::string text = dos_pattern;
  const size_t cut = text.find_last_of("\\/:");
  if (cut == std::string::npos) {
    folder.clear();
    name = text;
  } else {
    folder = text.substr(0, cut + 1);
    name = text.substr(cut + 1);
  }
}

bool has_wildcard(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

}  // namespace

bool dos_find_first(const char* dos_pattern, DosFindData& data) {
  data = DosFindData{};
  if (!dos_pattern) {
    set_dos_error(kDosErrFileNotFound);
    return false;
  }
  std::string folder, pattern;
  split_pattern(dos_pattern, folder, pattern);
  if (!dos_host_path(folder.empty() ? "." : folder.c_str(), data.host_dir)) return false;
  DIR* dir = opendir(data.host_dir.c_str());
  if (!dir) {
    fail_from_errno(errno);
    if (dos_last_error() == kDosErrFileNotFound) set_dos_error(kDosErrPathNotFound);
    return false;
  }
  const bool wildcard = has_wildcard(pattern);
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string dos_name = utf8_to_cp437(entry->d_name);
    const bool match = wildcard ? dos_name_matches(pattern.c_str(), dos_name.c_str())
                                : dos_name.size() == pattern.size() &&
                                      dos_name_matches(pattern.c_str(), dos_name.c_str());
    if (match) data.host_names.emplace_back(entry->d_name);
  }
  closedir(dir);
  std::sort(data.host_names.begin(), data.host_names.end());
  if (!dos_find_next(data)) {
    set_dos_error(kDosErrFileNotFound);
    return false;
  }
  return true;
}

bool dos_find_next(DosFindData& data) {
  while (data.next_index < data.host_names.size()) {
    const std::string& host_name = data.host_names[data.next_index++];
    const std::string path = data.host_dir + "/" + host_name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    data.name = utf8_to_cp437(host_name);
    data.size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
    data.stamp = dos_file_time_from_unix(st.st_mtime);
    return true;
  }
  data.host_names.clear();
  data.next_index = 0;
  set_dos_error(kDosErrNoMoreFiles);
  return false;
}

// DOS wildcard matching of a file name: the name and the extension (after
// the last dot) are matched each against its own part of the pattern.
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
