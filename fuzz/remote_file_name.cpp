// Fuzz target: file names sent by a remote peer, confined to the download
// folder, and DOS wildcard matching of names against patterns.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/dos_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string name = input.substr(0, input.find('\0'));
  static const char kFolder[] = "C:\\DL\\";
  char out[128];
  if (pc::dos_confine_remote_name(kFolder, name.c_str(), out, sizeof out)) {
    if (std::strncmp(out, kFolder, sizeof kFolder - 1) != 0) std::abort();
    const char* kept = out + sizeof kFolder - 1;
    if (*kept == 0 || *kept == '.') std::abort();
    for (const char* p = kept; *p; ++p) {
      const auto c = static_cast<unsigned char>(*p);
      if (c < 0x20 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?') std::abort();
    }
  }
  // The rest of the input, split at its first NUL, as pattern and name.
  const size_t cut = input.find('\0');
  if (cut != std::string::npos) {
    const std::string rest = input.substr(cut + 1);
    const size_t second = rest.find('\0');
    const std::string pattern = rest.substr(0, second);
    const std::string candidate = second == std::string::npos ? "" : rest.substr(second + 1);
    pc::dos_name_matches(pattern.c_str(), candidate.c_str());
    if (!pc::dos_name_matches("*.*", candidate.c_str())) std::abort();
  }
  return 0;
}
