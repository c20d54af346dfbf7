// Keeps a file name chosen by a remote peer inside the download folder.
#include <cstring>
#include <string>

#include "pc/dos_files.h"

namespace pc {

namespace {

constexpr char kNoName[] = "SANSNOM";

bool is_path_break(char c) {
  return c == '\\' || c == '/' || c == ':';
}

// Characters that would change what the name means to the file services
// (wildcards, separators) or to whoever shows it (control codes).
bool is_unsafe(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
         c == '|';
}

}  // namespace

bool dos_confine_remote_name(const char* folder, const char* remote_name, char* out,
                             size_t out_size) {
  if (!out || out_size == 0) return false;
  out[0] = 0;
  const char* start = remote_name ? remote_name : "";
  for (const char* p = start; *p; ++p)
    if (is_path_break(*p)) start = p + 1;
  std::string name;
  for (const char* p = start; *p; ++p) name += is_unsafe(static_cast<unsigned char>(*p)) ? '_' : *p;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.find_first_not_of('.') == std::string::npos) name = kNoName;
  // A leading dot would make a hidden file, and in a home folder one of
  // the files a shell runs at login.
  for (char& c : name) {
    if (c != '.') break;
    c = '_';
  }
  std::string path = folder ? folder : "";
  if (!path.empty() && !is_path_break(path.back())) path += '\\';
  path += name;
  if (path.size() >= out_size) return false;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace pc
