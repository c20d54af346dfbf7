// The short names the windows show and the ZOK header sends; the name
// buffer, the open handle and the typed-name suffixes the menus and the
// command-line mode hand to the protocols.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "pc/dos_files.h"
#include "transfer/services.h"

namespace {
void lower_case(char* text) {
  for (; *text; ++text) *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}
}  // namespace

void fix_dots(char* name) {
  if (name[0] == '.') name[0] = '!';
  bool dot_kept = false;
  char* out = name;
  for (const char* in = name; *in; ++in) {
    if (*in == '.') {
      if (dot_kept) continue;
      dot_kept = true;
    }
    *out++ = *in;
  }
  *out = 0;
}

void transfer_name(char* destination, char* path) {
  for (char* c = path; *c; ++c)
    if (*c == '/') *c = '\\';
  const char* last = nullptr;
  for (const char* c = path; *c; ++c)
    if (*c == '\\' || *c == ':') last = c;
  const char* source = last ? last + 1 : path;
  // Copied whole first: fix_dots may shorten a name longer than 12.
  char name[kNameBufferSize];
  std::strncpy(name, source, sizeof name - 1);
  name[sizeof name - 1] = 0;
  lower_case(name);
  if (!last) fix_dots(name);
  std::strncpy(destination, name, kShortNameSize - 1);
  destination[kShortNameSize - 1] = 0;
}

void received_name(const char* sent, char* destination) {
  const char* start = sent;
  for (const char* c = sent; *c; ++c)
    if (*c == '\\' || *c == '/' || *c == ':') start = c + 1;
  std::string name = start;
  // "." and ".." name no file; a name's own leading dot goes by fix_dots.
  if (name.find_first_not_of('.') == std::string::npos) name.clear();
  fix_dots(name.data());
  name.resize(std::strlen(name.c_str()));
  constexpr size_t kBase = 8;
  constexpr size_t kExtension = 3;
  if (name.size() > kShortNameSize - 1) {
    const size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    base.resize(std::min(base.size(), kBase));
    extension.resize(std::min(extension.size(), kExtension));
    name = extension.empty() ? base : base + "." + extension;
  }
  std::memcpy(destination, name.c_str(), name.size() + 1);
}

bool is_archive_name(const char* name) {
  static const char* const kArchives[] = {".arc", ".zip", ".pak", ".zoo", ".lzh"};
  for (const char* suffix : kArchives)
    if (std::strstr(name, suffix)) return true;
  return false;
}

char transfer_file_name[kNameBufferSize];
int transfer_handle = pc::kDosNoHandle;

void trim_blanks(char* text) {
  size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') text[--length] = 0;
  size_t lead = 0;
  while (text[lead] == ' ') ++lead;
  if (lead) std::memmove(text, text + lead, length - lead + 1);
}

namespace {
bool take_last(char* name, char suffix) {
  const size_t length = std::strlen(name);
  if (length == 0 || name[length - 1] != suffix) return false;
  name[length - 1] = 0;
  trim_blanks(name);
  return true;
}
}  // namespace

SendMode take_send_suffixes(char* name) {
  trim_blanks(name);
  SendMode mode = kSendPlain;
  if (take_last(name, '*')) mode = kSendSlow;
  if (take_last(name, '$')) mode = kSendDollar;
  return mode;
}
