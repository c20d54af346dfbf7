// The short names the windows show and the ZOK header sends.
#include <cctype>
#include <cstring>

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

bool is_archive_name(const char* name) {
  static const char* const kArchives[] = {".arc", ".zip", ".pak", ".zoo", ".lzh"};
  for (const char* suffix : kArchives)
    if (std::strstr(name, suffix)) return true;
  return false;
}
